#pragma once
// Running menus: the menu stage kind, the "menu instance" element scripts see as self, the
// selection and navigation of mints, the menu's lay-out and drawing.
//
// A menu instance is made from a MENU object when a launch request for it is carried out
// and lives until its stage closes. It owns copies of the definition's bounds, camera
// bounds, canvas, keymap, scripts and appearance, a camera made from the named CAMERA
// object and attached to the menu, and the running copies of the definition's mints,
// which live in the "mints" table of its backing table (scripts may add and remove mints
// there). Cameras following the menu stand where it was once it closes. Scripts reach it
// through one cached element whose fields live in the backing table; "selectedMint" is
// brought up to date before every read. When the menu closes its element and every handle
// of its parts go stale; its mints live on as long as scripts hold them.
//
// Lay-out: the stage flags follow the menu's area (opaque when it covers the picture with
// an opaque background; an overlay blocks neither update nor input) and are written into
// the stack whenever the bounds or the window change.
#include <cstdint>

#include "gfx/screen.h"
#include "gfx/viewport.h"
#include "gfx/viewport_lua.h"
#include "menu/menu_appearance.h"
#include "menu/menu_definition.h"
#include "stage/stage_kind.h"
#include "world/cameras/camera_attachment.h"

struct lua_State;

namespace qm {

struct Canvas;
struct CameraInstance;
struct ElementType;
struct GameObject;
struct Keymap;
struct MenuDefinition;
struct Mint;
struct ScriptContainer;

struct MenuInstance {
    explicit MenuInstance(const MenuDefinition& definition) : appearance(definition.appearance) {}
    MenuInstance(const MenuInstance&) = delete;
    MenuInstance& operator=(const MenuInstance&) = delete;

    const GameObject* object = nullptr;   // the MENU object, at a stable address
    MenuDefinition* definition = nullptr; // its data
    ScriptContainer* scripts = nullptr;   // the instance's copy; owned
    CachedElement element;                // the "menu instance" element
    RegistryRef backing;                  // the backing table
    ViewportRectangle bounds;             // the menu's area
    uint32_t laidOutChanges = 0;          // bounds' change count at the last lay-out
    ViewportRectangle camBounds;          // the camera's limits, completed against bounds
    FrameEdges camLimits;                 // camBounds resolved
    uint32_t camLimitChanges = 0;         // camBounds' change count when resolved
    CameraInstance* camera = nullptr;     // owned
    CameraTarget cameraTarget;            // what cameras attached to the menu follow
    Canvas* canvas = nullptr;             // a MENU canvas, attached while the menu runs
    Keymap* keymap = nullptr;             // the menu's own, owned
    CachedElement keymapHandle;           // the cached "keymap" element
    MenuAppearance appearance;
    Mint* selected = nullptr;               // the selected mint, or null
    RegistryRef selectedRef;                // keeps the selected mint's element alive
    PixelPoint selectedCentre;              // its centre in game pixels
    uint32_t centreChanges = 0;             // its bounds' change count at that
    uint32_t lastUpdatedFrame = UINT32_MAX; // frame counter of its last update
    bool opaque = false;                    // stage flag of the last lay-out
    ViewportRef positionHandle, dimensionsHandle, camBoundsHandle;
};

// The menu of a "menu instance" element at index, or null for any other value.
MenuInstance* toMenuInstance(lua_State* L, int index);

// Pushes the mints of the menu's "mints" table (nothing when it is not a table) into a new
// array on the stack, in the ordered traversal (ordered) or in next order; returns the
// count. The array keeps them alive while triggers run.
int pushMenuMints(lua_State* L, const MenuInstance& menu, bool ordered);

// Selection (menu_selection.cpp). Select makes the mint element at the index (a member
// of "mints") the selected one, or none;
// navigate moves the selection by direction (0 at start, 1 left, 2 right, 4 up, 8 down).
void menuSelect(lua_State* L, MenuInstance& menu, int elementIndex); // 0: none
void menuNavigate(lua_State* L, MenuInstance& menu, int32_t direction);
void refreshSelectedMint(lua_State* L, void* record);
int setSelectedMint(lua_State* L);

// Lay-out and drawing (menu_draw.cpp).
// Resolves the bounds, computes the stage flags and writes them into the stack.
void menuLayOut(MenuInstance& menu);
// The window changed or the bounds did since the last lay-out.
bool menuNeedsLayOut(const MenuInstance& menu);
void menuDraw(MenuInstance& menu);

// The per-frame update (menu_update.cpp).
void menuUpdate(MenuInstance& menu);

// A script changed a mint's appearance: the topmost menu holding the mint gives it its
// default again.
void mintAppearanceChanged(MintAppearance& appearance, void* mint);

extern const ElementType kMenuInstanceType;

// Registers the menu stage kind and tells the world how to recognise a menu instance.
void registerMenus();

} // namespace qm
