// The "keymap" element: the keymap of a player or of a running menu, as scripts see it.
#include <lua.hpp>

#include <string>

#include "core/error.h"
#include "defs/buttons.h"
#include "defs/object_element.h"
#include "defs/object_types.h"
#include "defs/property_path.h"
#include "defs/value_messages.h"
#include "script/binding.h"
#include "script/element.h"
#include "script/lua_util.h"
#include "script/refs.h"
#include "world/players/keymap.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "694A0971DA7D0C4";

Keymap& checkKeymap(lua_State* L) {
    return *static_cast<Keymap*>(checkElement(L, 1, kKeymapType)->record);
}

// Pushes what the key drives: the button's name, the signal's function, or nil.
void pushBinding(lua_State* L, const Keymap& keymap, KeyCode key) {
    int button = keymapButtonOf(keymap, key);
    if (button >= 0) {
        lua_pushstring(L, gameButtonName(button));
        return;
    }
    int signal = keymapSignalOf(keymap, key);
    if (signal >= 0) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, keymap.signals[static_cast<size_t>(signal)].function);
        return;
    }
    lua_pushnil(L);
}

// The key the string at index names; 0 for none, as for a name with a zero byte inside.
KeyCode keyNamed(lua_State* L, int index) {
    const char* name = toLookupName(L, index);
    return name ? parseKey(name) : 0;
}

// Key names read as bindings; anything else is looked up among the methods.
int keymapIndex(lua_State* L) {
    const Keymap& keymap = checkKeymap(L);
    lua_settop(L, 2);
    if (lua_type(L, 2) == LUA_TSTRING) {
        if (KeyCode key = keyNamed(L, 2)) {
            pushBinding(L, keymap, key);
            return 1;
        }
    }
    if (!luaL_getmetafield(L, 1, "intcom")) return 0;
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    return 1;
}

// The line "key: value" read as a definition line would be, overwrites allowed.
void readRuntimeLine(Keymap& keymap, const char* key, const char* value) {
    PropertyPath path;
    raisePathFault(path, path.push(0, key, value, PropertyForm::KeyValue));
    keymapRead(keymap, path, 0);
    raisePathFault(path, path.popAll());
}

// A line that fails is the plain Lua error with the reader's message.
constexpr GuardRule kLineRule{.fallback = "Invalid input"};

// A key name (at index 2) that names nothing fails as the definition line would, before any
// value is handed over.
KeyCode checkKey(lua_State* L, const char* key) {
    KeyCode code = keyNamed(L, 2);
    if (code != 0) return code;
    guard(L, {.fallback = kLineRule.fallback, .mask = 0}, [&] { failInterpretAs(key, "signal"); });
    FATAL_BARE(); // the interpreter raises for every key
    return 0;
}

int keymapNewIndex(lua_State* L) {
    Keymap& keymap = checkKeymap(L);
    lua_settop(L, 3);
    const char* key = luaL_checkstring(L, 2);
    int valueType = lua_type(L, 3);
    if (valueType != LUA_TNIL && valueType != LUA_TSTRING && valueType != LUA_TFUNCTION)
        return luaL_typerror(L, 3, "string or function");
    KeyCode code = checkKey(L, key);
    if (valueType == LUA_TNIL) {
        keymapUnbind(keymap, code);
        return 0;
    }
    std::string value;
    if (valueType == LUA_TFUNCTION) {
        handOver(L, 3, &value);
    } else {
        value = lua_tostring(L, 3);
    }
    guard(L, kLineRule, [&] { readRuntimeLine(keymap, key, value.c_str()); });
    return 0;
}

// Bindings in order: the fourteen buttons' keys, their pad keys, then the signals. position
// counts them all.
bool pushBindingAt(lua_State* L, const Keymap& keymap, size_t position) {
    for (; position < kKeymapBindings; ++position) {
        KeyCode key = keymap.buttons[position];
        if (key == 0) continue;
        lua_pushstring(L, keyText(key));
        lua_pushstring(L, gameButtonName(static_cast<int>(position % kKeymapButtons)));
        return true;
    }
    size_t signal = position - kKeymapBindings;
    if (signal >= keymap.signals.size()) return false;
    lua_pushstring(L, keyText(keymap.signals[signal].key));
    lua_rawgeti(L, LUA_REGISTRYINDEX, keymap.signals[signal].function);
    return true;
}

// The position after the binding of the control key at index 2.
size_t positionAfter(lua_State* L, const Keymap& keymap) {
    if (lua_isnil(L, 2)) return 0;
    if (lua_type(L, 2) != LUA_TSTRING) luaL_typerror(L, 2, "string or nil");
    KeyCode key = keyNamed(L, 2);
    if (key == 0) luaL_argerror(L, 2, "Invalid key - not a signal");
    int position = keymapBindingOf(keymap, key);
    if (position >= 0) return static_cast<size_t>(position) + 1;
    int signal = keymapSignalOf(keymap, key);
    if (signal < 0) luaL_argerror(L, 2, "Invalid key - not in keymap");
    return kKeymapBindings + static_cast<size_t>(signal) + 1;
}

int keymapNext(lua_State* L) {
    const Keymap& keymap = checkKeymap(L);
    lua_settop(L, 2);
    if (pushBindingAt(L, keymap, positionAfter(L, keymap))) return 2;
    lua_pushnil(L);
    return 1;
}

int keymapChange(lua_State* L) {
    Keymap& keymap = checkKeymap(L);
    auto* source = static_cast<const Keymap*>(objectElementData(L, 2, CONCRETE_KEYMAP));
    if (!source) return luaL_typerror(L, 2, elementTypeName(ABSTRACT_OBJECT, CONCRETE_KEYMAP));
    keymapCopy(keymap, *source, true);
    return 0;
}

constexpr luaL_Reg kKeymapMethods[] = {{"Change", keymapChange}};

} // namespace

const ElementType kKeymapType = [] {
    ElementType type;
    type.name = "keymap";
    type.index = keymapIndex;
    type.newindex = keymapNewIndex;
    type.next = keymapNext;
    type.methods = kKeymapMethods;
    return type;
}();

void pushKeymap(lua_State* L, CachedElement& ref, Keymap& keymap) {
    pushCachedElement(L, ref, kKeymapType, &keymap);
}

} // namespace qm
