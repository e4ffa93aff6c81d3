#include "menu/menu_instance.h"

#include <lua.hpp>

#include "core/error.h"
#include "defs/registry.h"
#include "defs/script_container.h"
#include "menu/menu_definition.h"
#include "script/element.h"
#include "script/lua_state.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "8B3F0C6E2A7D951";

MenuInstance& menuOf(const StageEntry& entry) {
    return *static_cast<MenuInstance*>(entry.object);
}

// Scripts of the menu run with self set to its element; -2 clears it afterwards.
void setSelf(int elementRef) {
    lua_State* L = luaState();
    if (elementRef == -2)
        lua_pushnil(L);
    else
        lua_rawgeti(L, LUA_REGISTRYINDEX, elementRef);
    lua_setglobal(L, "self");
}

void runTrigger(MenuInstance& menu, int trigger) {
    setSelf(menu.element);
    callTrigger(*menu.scripts, trigger);
    setSelf(-2);
}

ObjectQuery findMenu(const std::string& name) {
    ObjectQuery query;
    query.name = name.c_str();
    query.concreteType = CONCRETE_MENU;
    if (!findObject(query)) FATAL("Failed to find a menu with name %s", name.c_str());
    return query;
}

void createMenuStage(StageEntry& entry, const StageRequest& request) {
    ObjectQuery found = findMenu(request.name);
    const auto& definition = *static_cast<const MenuDefinition*>(found.definition);
    auto* menu = new MenuInstance;
    menu->object = found.object;
    menu->definition = &definition;
    menu->scripts = containerCopy(*definition.scripts);
    lua_State* L = luaState();
    newElement(L, kMenuInstanceType, menu);
    menu->element = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_newtable(L);
    lua_pushlstring(L, request.name.data(), request.name.size());
    lua_setfield(L, -2, "name");
    pushScriptContainer(L, *menu->scripts);
    lua_setfield(L, -2, "scripts");
    menu->backing = luaL_ref(L, LUA_REGISTRYINDEX);
    entry.object = menu;
    // Drawing comes with the menu runtime; until a menu can cover the window with an opaque
    // background, the stages below it stay visible.
    entry.opaque = false;
    entry.blocksUpdate = entry.blocksInput = !definition.overlay;
}

void startMenuStage(StageEntry& entry, int argument) {
    MenuInstance& menu = menuOf(entry);
    storeHandedOverTable(menu.backing, "args", argument);
    runTrigger(menu, STAGE_TRIGGER_INIT);
}

// ESCAPE without modifiers closes the menu (never the bottom one: the stack refuses).
void applyMenuKeys(MenuInstance& menu) {
    InputSnapshot& input = frameInput();
    if (menu.definition->overlay || !input.inputAllowed) return;
    uint8_t& escape = input.pressed.slots[SLOT_ESCAPE];
    if (escape != 0 && (escape >> 2) == 0) {
        escape = 0;
        queueClose(CLOSE_SELF, nullptr, -2);
    }
}

void updateMenuStage(StageEntry& entry) {
    MenuInstance& menu = menuOf(entry);
    setSelf(menu.element);
    callTrigger(*menu.scripts, STAGE_TRIGGER_ACTIVE);
    containerTick(*menu.scripts);
    applyMenuKeys(menu);
    setSelf(-2);
    menu.lastUpdatedFrame = frameCounter();
}

void drawMenuStage(StageEntry&) {}

void closeMenuStage(StageEntry& entry) {
    MenuInstance* menu = &menuOf(entry);
    runTrigger(*menu, STAGE_TRIGGER_EXIT);
    lua_State* L = luaState();
    // Scripts may keep the element: it must not reach the freed instance.
    lua_rawgeti(L, LUA_REGISTRYINDEX, menu->element);
    static_cast<ElementUserdata*>(lua_touserdata(L, -1))->stale = true;
    lua_pop(L, 1);
    luaL_unref(L, LUA_REGISTRYINDEX, menu->element);
    luaL_unref(L, LUA_REGISTRYINDEX, menu->backing);
    containerDestroy(menu->scripts);
    delete menu;
    entry.object = nullptr;
}

void resumeMenuStage(StageEntry& entry, int results) {
    MenuInstance& menu = menuOf(entry);
    storeHandedOverTable(menu.backing, "results", results);
    runTrigger(menu, STAGE_TRIGGER_RETURN);
}

int menuBackingTable(const StageEntry& entry) {
    return menuOf(entry).backing;
}

constexpr MaskEntry kMenuMask[] = {
    {"keymap", 0, nullptr},     {"camera", 0, nullptr}, {"scripts", 0, nullptr},
    {"appearance", 0, nullptr}, {"canvas", 0, nullptr},
};

} // namespace

const ElementType kMenuInstanceType = [] {
    ElementType type;
    type.name = "menu instance";
    type.index = elementIndex;
    type.newindex = elementNewIndex;
    type.next = elementBackingNext;
    type.mask = kMenuMask;
    type.backingTable = [](const void* record) {
        return static_cast<const MenuInstance*>(record)->backing;
    };
    return type;
}();

const StageKindHandlers kMenuStageHandlers{
    createMenuStage, startMenuStage,  updateMenuStage,  drawMenuStage,
    closeMenuStage,  resumeMenuStage, menuBackingTable,
};

} // namespace qm
