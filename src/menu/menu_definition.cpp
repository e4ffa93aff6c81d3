#include "menu/menu_definition.h"

#include <lua.hpp>

#include <cstring>

#include "core/engine_state.h"
#include "defs/property_path.h"
#include "defs/value_messages.h"
#include "script/lua_util.h"
#include "script/script_container.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "D2E86A4F03B91C7";

MenuDefinition& menuOf(GameObject& object) { return *static_cast<MenuDefinition*>(object.definition); }

// The entries of a path from a given depth, read through the path's own accessor so every
// read counts as an access.
class PathView final : public PathElements {
public:
    explicit PathView(PropertyPath& path) : path_(path) {}
    int count() const override { return static_cast<int>(path_.depth()); }
    const char* element(int position) override {
        return position < count() ? readPathEntry(path_, static_cast<uint32_t>(position)) : nullptr;
    }

private:
    PropertyPath& path_;
};

void setFlag(uint8_t& flag) {
    if (flag != kUnsetFlag) warnOverwrite();
    flag = 1;
}

void setFullscreen(MenuDefinition& menu) {
    if (menu.displayType != MENU_DISPLAY_UNSET)
        FATAL("Menu being set fullscreen already seems to have a display type");
    menu.displayType = MENU_DISPLAY_FULLSCREEN;
}

using MenuKeyReader = void (*)(MenuDefinition& menu, PropertyPath& path, uint32_t depth);

struct MenuKey {
    const char* key;
    MenuKeyReader read;
};

constexpr MenuKey kMenuKeys[] = {
    {"IS_FULLSCREEN", [](MenuDefinition& m, PropertyPath&, uint32_t) { setFullscreen(m); }},
    {"IS_OVERLAY", [](MenuDefinition& m, PropertyPath&, uint32_t) { setFlag(m.overlay); }},
    {"HIDES_WHEN_INACTIVE",
     [](MenuDefinition& m, PropertyPath&, uint32_t) { setFlag(m.hidesWhenInactive); }},
    {"METADATA",
     [](MenuDefinition& m, PropertyPath& path, uint32_t depth) {
         PathView view(path);
         metadataToTable(engine().script.lua, m.metadata, view, static_cast<int>(depth) + 1);
     }},
};

const MenuKey* findMenuKey(const char* key) {
    for (const MenuKey& entry : kMenuKeys)
        if (std::strcmp(entry.key, key) == 0) return &entry;
    return nullptr;
}

void createMenu(GameObject& object, const char*) {
    auto* menu = new MenuDefinition;
    menu->scripts = containerCreate(kStageDefinitionNames, kStageLuaNames);
    object.definition = menu;
}

// Keys of the table first; anything else is offered to the scripts, which refuse it with
// "Failed to interpret" when it is no script property either.
void interpretMenu(GameObject& object, PropertyPath& path, uint32_t depth) {
    MenuDefinition& menu = menuOf(object);
    const char* key = propertyKey(path, depth);
    if (const MenuKey* entry = findMenuKey(key)) {
        entry->read(menu, path, depth);
        return;
    }
    if (containerSetFromDefinition(*menu.scripts, path, depth) < 0) failInterpret(key);
}

void completeMenu(GameObject& object) {
    MenuDefinition& menu = menuOf(object);
    if (menu.overlay == kUnsetFlag) menu.overlay = 0;
    if (menu.hidesWhenInactive == kUnsetFlag) menu.hidesWhenInactive = 0;
    if (menu.displayType == MENU_DISPLAY_UNSET) menu.displayType = MENU_DISPLAY_FULLSCREEN;
}

void destroyMenu(GameObject& object) {
    MenuDefinition* menu = static_cast<MenuDefinition*>(object.definition);
    if (!menu) return;
    containerDestroy(menu->scripts);
    if (menu->metadata != -2 && engine().script.lua)
        luaL_unref(engine().script.lua, LUA_REGISTRYINDEX, menu->metadata);
    delete menu;
    object.definition = nullptr;
}

} // namespace

const ObjectHandlers kMenuObjectHandlers{createMenu, interpretMenu, completeMenu, destroyMenu};

} // namespace qm
