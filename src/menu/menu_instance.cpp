/*
 * Carries a menu stage through its life: create finds the MENU object, builds a MenuInstance
 * holding copies of the definition's parts, wraps it in a cached element and a backing table of
 * script-visible fields, then lays it out. Start, update, draw, resume and close then run the
 * menu's triggers around that instance. The backing table is the shared state: its viewport
 * handles call back into the instance when scripts change bounds, and its "mints" table is what
 * pushMenuMints, appearance propagation and the selection code read. Close runs the EXIT trigger
 * while every part still exists, and deletes the instance only after the element has been cut
 * loose from it.
 */
#include "menu/menu_instance.h"

#include <lua.hpp>

#include <cstring>

#include "audio/audio.h"
#include "core/error.h"
#include "defs/registry.h"
#include "defs/script_container.h"
#include "gfx/canvas.h"
#include "gfx/canvas_lua.h"
#include "gfx/viewport_lua.h"
#include "menu/menu_definition.h"
#include "menu/mint.h"
#include "script/element.h"
#include "script/lua_state.h"
#include "script/lua_util.h"
#include "world/cameras/camera_hooks.h"
#include "world/cameras/camera_instance.h"
#include "world/players/keymap.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "8B3F0C6E2A7D951";

// Every stage handler here relies on entry.object having been set to the MenuInstance by
// createMenuStage; closeMenuStage sets it to null again.
MenuInstance& menuOf(const StageEntry& entry) {
    return *static_cast<MenuInstance*>(entry.object);
}

// Scripts of the menu run with self set to its element.
void runTrigger(MenuInstance& menu, int trigger) {
    // The element is passed so that the trigger's scripts see the menu instance element as self.
    callTriggerAsSelf(*menu.scripts, trigger, menu.element);
}

// A name with a zero byte inside names no menu: object names are C strings.
ObjectQuery findMenu(const std::string& name) {
    ObjectQuery query;
    // query.name borrows the string's buffer, so the caller's string must outlive every use of the
    // query.
    query.name = name.c_str();
    query.concreteType = CONCRETE_MENU;
    // A name such as "A\0B" fails here rather than matching the object "A" through the C string.
    if (name.find('\0') != std::string::npos || !findObject(query))
        FATAL("Failed to find a menu with name %s", name.c_str());
    return query;
}

// Handle callback for "position" and "dimensions": any script write to them lays the menu out
// again at once.
void boundsChanged(lua_State*, void* menu) {
    menuLayOut(*static_cast<MenuInstance*>(menu));
}

void camBoundsChanged(lua_State*, void* menu) {
    // Handle callback for "camBounds": zeroes the change count recorded when camLimits were last
    // resolved.
    static_cast<MenuInstance*>(menu)->camLimitChanges = 0;
}

void backgroundChanged(void* menu) {
    menuLayOut(*static_cast<MenuInstance*>(menu));
}

// A change of the menu's default mint appearance reaches every mint of its "mints" table.
void defaultAppearanceChanged(MintAppearance& appearance, void* owner) {
    auto& menu = *static_cast<MenuInstance*>(owner);
    lua_State* L = luaState();
    // Ordered traversal so the mints inherit in the same order the update visits them; the array
    // also keeps each mint alive during inheritance.
    int count = pushMenuMints(L, menu, true);
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L, -1, i);
        if (Mint* mint = toMint(L, -1)) inheritMintAppearance(mint->appearance, appearance);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

void copyBounds(MenuInstance& menu, const MenuDefinition& definition) {
    menu.bounds = definition.bounds;
    // Stamps start at 0 on both copies, so the instance's change tracking begins fresh rather than
    // continuing the definition's.
    menu.bounds.stamp = 0;
    menu.camBounds = definition.cameraBounds;
    // Camera bounds are read relative to the menu's area, so moving the menu moves the camera
    // limits with it.
    menu.camBounds.parent = &menu.bounds;
    menu.camBounds.relativeToParent = 1;
    menu.camBounds.stamp = 0;
    completeRectangle(menu.camBounds, true);
    // Cameras attached to the menu follow this rectangle, which is the instance's own copy.
    menu.cameraTarget.bounds = &menu.bounds;
}

void createParts(MenuInstance& menu, const MenuDefinition& definition) {
    menu.scripts = containerCopy(*definition.scripts);
    menu.camera = cameraFromObject(definition.cameraName.c_str());
    if (!menu.camera) {
        // The error is reported at the definition's camera site, which points the message at where
        // the camera was named.
        FATAL_AT_SITE(definition.cameraSite.c_str(), [&] {
            RAISE(ERROR_RECOVERABLE, "Camera %s not found", definition.cameraName.c_str());
        });
    }
    menu.canvas = definition.canvas ? canvasCopy(*definition.canvas) : canvasCreate(CANVAS_MENU);
    // The canvas is attached without a target while the menu runs; releaseParts destroys it.
    canvasAttach(*menu.canvas, nullptr);
    menu.keymap = new Keymap;
    // Without a definition keymap the menu gets an empty one of its own.
    if (definition.keymap) keymapCopy(*menu.keymap, *definition.keymap, true);
    // Registers defaultAppearanceChanged with this menu as owner, so later edits of the default
    // mint appearance are pushed to every mint.
    bindMintAppearance(menu.appearance.mints, MINT_APPEARANCE_MENU, defaultAppearanceChanged,
                       &menu);
    menu.appearance.onBackgroundChange = backgroundChanged;
    menu.appearance.owner = &menu;
}

// The running copies of the definition's mints, by name.
void pushMints(lua_State* L, const MenuDefinition& definition) {
    lua_newtable(L);
    for (Mint* mint : mintsInDictionaryOrder(definition)) {
        // Each mint in the table is a fresh copy, so scripts changing it leave the definition's
        // mint untouched.
        pushNewMintElement(L, new Mint(*mint));
        lua_setfield(L, -2, mint->name.c_str());
    }
}

void buildBackingTable(lua_State* L, MenuInstance& menu, const std::string& name) {
    lua_newtable(L);
    lua_pushlstring(L, name.data(), name.size());
    lua_setfield(L, -2, "name");
    // The handles point at the instance's own rectangles and keep their refs in the instance, so
    // releaseParts can stale them on close.
    pushViewportHandle(L, menu.positionHandle.ref, VIEWPORT_RECT_POSITION, &menu.bounds,
                       boundsChanged, &menu);
    lua_setfield(L, -2, "position");
    pushViewportHandle(L, menu.dimensionsHandle.ref, VIEWPORT_DIMENSION, &menu.bounds,
                       boundsChanged, &menu);
    lua_setfield(L, -2, "dimensions");
    pushMints(L, *menu.definition);
    lua_setfield(L, -2, "mints");
    pushViewportHandle(L, menu.camBoundsHandle.ref, VIEWPORT_RECTANGLE, &menu.camBounds,
                       camBoundsChanged, &menu);
    lua_setfield(L, -2, "camBounds");
    pushCameraInstance(L, *menu.camera);
    lua_setfield(L, -2, "camera");
    canvasPushHandle(L, *menu.canvas);
    lua_setfield(L, -2, "canvas");
    pushKeymap(L, menu.keymapHandle, *menu.keymap);
    lua_setfield(L, -2, "keymap");
    pushScriptContainer(L, *menu.scripts);
    lua_setfield(L, -2, "scripts");
    pushMenuAppearance(L, menu.appearance);
    lua_setfield(L, -2, "appearance");
    // takeRef pops the finished table and keeps it in the registry as the backing table.
    menu.backing = takeRef(L);
}

// The pause menu lowers the game's music while it is open.
bool isPauseMenu(const MenuInstance& menu) {
    // Compared by object name.
    return std::strcmp(menu.object->name, "PAUSE_MENU") == 0;
}

void createMenuStage(StageEntry& entry, const StageRequest& request) {
    ObjectQuery found = findMenu(request.name);
    auto& definition = *static_cast<MenuDefinition*>(found.definition);
    // Inheritance must happen before the MenuInstance is built, since its constructor copies
    // definition.appearance.
    inheritFromMainMenu(definition, *found.object);
    auto* menu = new MenuInstance(definition);
    menu->object = found.object;
    menu->definition = &definition;
    copyBounds(*menu, definition);
    createParts(*menu, definition);
    lua_State* L = luaState();
    newElement(L, kMenuInstanceType, menu);
    // The index -1 is the element newElement just pushed; it is attached before luaL_ref pops it.
    cameraAttach(L, *menu->camera, ATTACHED_MENU, &menu->cameraTarget, -1);
    menu->element = CachedElement::adopt(luaL_ref(L, LUA_REGISTRYINDEX));
    // Built last, because its handles and fields point at parts that copyBounds and createParts
    // have just made.
    buildBackingTable(L, *menu, request.name);
    // Set before lowerMusic and menuLayOut, which reach the menu through the stage stack.
    entry.object = menu;
    if (isPauseMenu(*menu)) lowerMusic(true);
    menuLayOut(*menu);
    // opaque was computed by menuLayOut just above, so the flag is copied only after the first
    // lay-out.
    entry.opaque = menu->opaque;
    // An overlay lets the stages beneath it keep updating and taking input.
    entry.blocksUpdate = entry.blocksInput = !definition.overlay;
}

void startMenuStage(StageEntry& entry, int argument) {
    MenuInstance& menu = menuOf(entry);
    // The launch argument becomes the "args" field of the backing table before INIT runs, so INIT
    // can read it.
    storeHandedOverTable(menu.backing.id(), "args", argument);
    runTrigger(menu, STAGE_TRIGGER_INIT);
    // Direction 0 with nothing selected picks the top-leftmost button or input, so a non-overlay
    // menu opens with a selection.
    if (!menu.definition->overlay) menuNavigate(luaState(), menu, 0);
}

void updateMenuStage(StageEntry& entry) {
    menuUpdate(menuOf(entry));
}

void drawMenuStage(StageEntry& entry) {
    MenuInstance& menu = menuOf(entry);
    // When the menu did not update this frame, as happens beneath a stage that blocks update, a
    // menu that hides when inactive is not drawn. lastUpdatedFrame starts at UINT32_MAX, so such a
    // menu is hidden until its first update.
    if (menu.definition->hidesWhenInactive && menu.lastUpdatedFrame != frameCounter()) return;
    menuDraw(menu);
}

void releaseParts(lua_State* L, MenuInstance& menu) {
    // Stale first, so scripts that still hold these handles can no longer write through them into
    // the instance.
    releaseViewportHandle(L, menu.positionHandle.ref);
    releaseViewportHandle(L, menu.dimensionsHandle.ref);
    releaseViewportHandle(L, menu.camBoundsHandle.ref);
    staleMenuAppearanceHandles(L, menu.appearance);
    canvasDestroy(menu.canvas);
    // Every camera following the menu stands on its own where the menu was.
    camerasLoseTarget(L, menu.cameraTarget.cameras);
    cameraInstanceDestroy(L, menu.camera);
    // The keymap element is staled before the keymap itself is deleted.
    staleCachedElement(L, menu.keymapHandle);
    delete menu.keymap;
    containerDestroy(menu.scripts);
    // Releases the menu's hold on the selected mint's element; the mint itself lives on while
    // scripts hold it.
    menu.selectedRef.reset();
}

void closeMenuStage(StageEntry& entry) {
    MenuInstance* menu = &menuOf(entry);
    // EXIT runs before anything is released, so its scripts still see a whole menu.
    runTrigger(*menu, STAGE_TRIGGER_EXIT);
    if (isPauseMenu(*menu)) lowerMusic(false);
    lua_State* L = luaState();
    releaseParts(L, *menu);
    // Scripts may keep the element: it must not reach the freed instance.
    menu->element.reset();
    menu->backing.reset();
    delete menu;
    entry.object = nullptr;
}

void resumeMenuStage(StageEntry& entry, int results) {
    MenuInstance& menu = menuOf(entry);
    // The results handed back by the closed stage above become the "results" field before RETURN
    // runs.
    storeHandedOverTable(menu.backing.id(), "results", results);
    runTrigger(menu, STAGE_TRIGGER_RETURN);
}

int menuBackingTable(const StageEntry& entry) {
    return menuOf(entry).backing.id();
}

// A write through a bounds handle of the backing table.
int assignThroughField(lua_State* L, const char* field) {
    // Argument 1 is the menu element and argument 3 is the assigned value; the named field holds a
    // viewport handle.
    auto* menu = static_cast<MenuInstance*>(checkElement(L, 1, kMenuInstanceType)->record);
    menu->backing.push(L);
    lua_getfield(L, -1, field);
    // The value is written into the existing handle rather than replacing it in the table, so the
    // handle's callback (lay-out or camera limits) fires.
    assignComposite(L, lua_gettop(L), 3);
    return 0;
}

// Assignments to "position", "dimensions" and "camBounds" go through their handles, and
// "selectedMint" goes through setSelectedMint.
constexpr MaskEntry kMenuMask[] = {
    {"position", 0, [](lua_State* L) { return assignThroughField(L, "position"); }},
    {"dimensions", 0, [](lua_State* L) { return assignThroughField(L, "dimensions"); }},
    {"camBounds", 0, [](lua_State* L) { return assignThroughField(L, "camBounds"); }},
    {"selectedMint", 0, setSelectedMint},
    {"keymap", 0, nullptr},
    {"camera", 0, nullptr},
    {"scripts", 0, nullptr},
    {"appearance", 0, nullptr},
    {"canvas", 0, nullptr},
};

int menuPairs(lua_State* L) {
    auto* element = checkElement(L, 1, kMenuInstanceType);
    // "selectedMint" is brought up to date first, so iteration never shows a mint that has left
    // the "mints" table.
    refreshSelectedMint(L, element->record);
    // Returns next, the backing table and nil, so pairs walks the backing table's fields.
    lua_getglobal(L, "next");
    static_cast<MenuInstance*>(element->record)->backing.push(L);
    lua_pushnil(L);
    return 3;
}

} // namespace

MenuInstance* toMenuInstance(lua_State* L, int index) {
    ElementUserdata* element = testElement(L, index, kMenuInstanceType);
    // A stale element, such as one kept by a script after its menu closed, yields null instead of
    // the freed instance.
    return element && !element->stale ? static_cast<MenuInstance*>(element->record) : nullptr;
}

int pushMenuMints(lua_State* L, const MenuInstance& menu, bool ordered) {
    lua_newtable(L);
    // The new array sits below the backing table and "mints"; settop at the end drops both and
    // leaves only the array.
    int list = lua_gettop(L);
    menu.backing.push(L);
    lua_getfield(L, -1, "mints");
    int count = 0;
    if (lua_istable(L, -1)) {
        int table = lua_gettop(L);
        int state = 0;
        lua_pushnil(L);
        while (ordered ? orderedNext(L, table, state) : lua_next(L, table) != 0) {
            // Values that are not mints are skipped, so count holds only mints; with 3 mints and
            // one string in "mints", the array has 3 entries.
            if (toMint(L, -1)) {
                lua_pushvalue(L, -1);
                lua_rawseti(L, list, ++count);
            }
            lua_pop(L, 1);
        }
    }
    lua_settop(L, list);
    return count;
}

void mintAppearanceChanged(MintAppearance& appearance, void* mint) {
    lua_State* L = luaState();
    int32_t kind = 0;
    // Walks the stage stack from the top (depth 0) downward until stageObjectFromTop returns null.
    for (int32_t depth = 0; void* object = stageObjectFromTop(depth, &kind); ++depth) {
        if (kind != STAGE_MENU) continue;
        auto& menu = *static_cast<MenuInstance*>(object);
        // Unordered traversal is enough, since only membership is tested.
        int count = pushMenuMints(L, menu, false);
        bool holds = false;
        for (int i = 1; i <= count && !holds; ++i) {
            lua_rawgeti(L, -1, i);
            holds = toMint(L, -1) == mint;
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        // Only the topmost menu holding the mint applies its default; when no menu holds it, the
        // appearance is left as it is.
        if (holds) {
            inheritMintAppearance(appearance, menu.appearance.mints);
            return;
        }
    }
}

const ElementType kMenuInstanceType = [] {
    ElementType type =
        backedElementType<MenuInstance, &MenuInstance::backing>("menu instance", kMenuMask);
    type.pairs = menuPairs;
    // The refresh hook lets "selectedMint" be checked before a field is read.
    type.refresh = refreshSelectedMint;
    return type;
}();

const StageKindHandlers kMenuStageHandlers{
    createMenuStage, startMenuStage,  updateMenuStage,  drawMenuStage,
    closeMenuStage,  resumeMenuStage, menuBackingTable,
};

void registerMenus() {
    registerStageKind(STAGE_MENU, &kMenuStageHandlers);
    // Cameras attached to a menu instance element follow its cameraTarget; any other value,
    // including a closed menu's stale element, gives null.
    cameraHooks().menuTarget = [](lua_State* L, int index) -> CameraTarget* {
        MenuInstance* menu = toMenuInstance(L, index);
        return menu ? &menu->cameraTarget : nullptr;
    };
}

} // namespace qm
