#pragma once
// The data of a MENU object: what every instance of the menu is made from.
//
// A menu is full screen, or positioned by POSITION and DIMENSIONS (which must then both be
// given); the bounds are complete once the object is. The camera that draws the menu's
// canvas is named (DEFAULT_CAMERA when not given) and bounded by a rectangle that may be
// partial or infinite. The menu's own keymap (KEYMAP) is created by its first line and
// inherits when the menu is complete. Its mints are kept in the order they were first
// named and visited in the order of a dictionary of them (mintsInDictionaryOrder); each
// is completed with the menu. The canvas (a MENU canvas) is made by the first CANVAS line.
//
// The appearance is the menu's as defined until the first instance of the menu is made;
// then it takes what it lacks from MAIN_MENU's, and its mints take what they lack from it
// (inheritFromMainMenu, once per MENU object).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "defs/object_handlers.h"
#include "gfx/viewport.h"
#include "menu/menu_appearance.h"
#include "menu/mint.h"
#include "script/registry_ref.h"

namespace qm {

struct Canvas;
struct Keymap;
struct ScriptContainer;

enum MenuDisplayType : uint8_t {
    MENU_DISPLAY_UNSET = 0,
    MENU_DISPLAY_FULLSCREEN = 1,
    MENU_DISPLAY_POSITIONED = 2, // placed by POSITION and DIMENSIONS
};

constexpr uint8_t kUnsetFlag = 2; // flags are bytes: 0, 1, or 2 for unset

constexpr const char* kDefaultCameraName = "DEFAULT_CAMERA";
constexpr const char* kMainMenuName = "MAIN_MENU";

// Releasing a menu releases its scripts, its keymap, its mints, its canvas and its
// metadata table.
struct MenuDefinition {
    MenuDefinition();
    ~MenuDefinition();
    MenuDefinition(const MenuDefinition&) = delete;
    MenuDefinition& operator=(const MenuDefinition&) = delete;

    ScriptContainer* scripts = nullptr; // INIT, ACTIVE, RETURN, EXIT; owned
    Keymap* keymap = nullptr;           // KEYMAP, anonymous; null without; owned
    uint8_t displayType = MENU_DISPLAY_UNSET;
    uint8_t overlay = kUnsetFlag;             // IS_OVERLAY: stages below keep updating
    uint8_t hidesWhenInactive = kUnsetFlag;   // HIDES_WHEN_INACTIVE
    RegistryRef metadata;                     // the METADATA table, empty while none
    MenuAppearance appearance;                // APPEARANCE
    std::vector<std::unique_ptr<Mint>> mints; // MINTS, in the order first named
    Canvas* canvas = nullptr;                 // CANVAS, a MENU canvas; null without; owned
    bool inherited = false;                   // took MAIN_MENU's appearance already
    ViewportRectangle bounds;                 // no infinity, no omission once complete
    std::string cameraName;                   // CAMERA NAME, "" until given
    std::string cameraSite;                   // report context of the NAME line
    ViewportRectangle cameraBounds;           // CAMERA BOUNDS; infinity and omission allowed
};

// The mints as a dictionary of them orders them: by the bucket of the name's hash, then in
// the order they were first named.
std::vector<Mint*> mintsInDictionaryOrder(const MenuDefinition& menu);

// The first time an instance of the menu is made: MAIN_MENU's appearance to the menu
// (unless it is MAIN_MENU), then the menu's default mint appearance to its mints.
void inheritFromMainMenu(MenuDefinition& menu, const GameObject& object);

// The OBJECT MENU entry of the object handler table.
extern const ObjectHandlers kMenuObjectHandlers;

} // namespace qm
