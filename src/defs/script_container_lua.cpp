// The "script container" element: the triggers by their Lua names, the installed scripts
// by position (1-based) as tables, and Install.
//
// An installed script travels as a table: [1] the duration, [2] the function (or script
// text), [3] the wait (nil for none), [4] any data. Read back, [1] holds the calls still
// to make and [2] the function; [3] the remaining wait and [4] the data appear only when
// the wait is not 0 or there is data.
#include <lua.hpp>

#include <cstdint>
#include <cstring>

#include "defs/script_container.h"
#include "script/element.h"
#include "script/refs.h"
#include "script/script_state.h"

namespace qm {
namespace {

ScriptContainer& checkContainer(lua_State* L) {
    return *static_cast<ScriptContainer*>(checkElement(L, 1, kScriptContainerType)->record);
}

// The number at index as a 32-bit integer, when it is one and lies in [low, high].
bool integerIn(lua_State* L, int index, lua_Integer low, lua_Integer high, lua_Integer& out) {
    if (lua_type(L, index) != LUA_TNUMBER) return false;
    lua_Number number = lua_tonumber(L, index);
    if (!(number >= static_cast<lua_Number>(low) && number <= static_cast<lua_Number>(high)))
        return false;
    out = static_cast<lua_Integer>(number);
    return static_cast<lua_Number>(out) == number;
}

// The 0-based list position named by the 1-based number at index, when it is below limit.
bool positionBelow(lua_State* L, int index, uint64_t limit, uint64_t& position) {
    lua_Integer n = 0;
    if (!integerIn(L, index, 1, static_cast<lua_Integer>(limit), n)) return false;
    position = static_cast<uint64_t>(n - 1);
    return true;
}

// Whether the string at index is exactly name (an embedded zero never matches).
bool stringIs(lua_State* L, int index, const char* name) {
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return length == std::strlen(name) && std::memcmp(text, name, length) == 0;
}

// The trigger whose Lua name is the string at index; "Invalid trigger name" otherwise.
int checkTrigger(lua_State* L, const ScriptContainer& container, int index) {
    for (int i = 0; i < container.triggerCount; ++i) {
        if (stringIs(L, index, container.triggers[i].luaName)) return i;
    }
    return luaL_argerror(L, index, "Invalid trigger name");
}

void pushReference(lua_State* L, int ref) {
    if (ref == LUA_NOREF || ref == LUA_REFNIL) {
        lua_pushnil(L);
    } else {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    }
}

void pushInstalledTable(lua_State* L, const InstalledScript& script) {
    lua_createtable(L, 4, 0);
    lua_pushinteger(L, script.duration - script.calls);
    lua_rawseti(L, -2, 1);
    pushReference(L, script.function);
    lua_rawseti(L, -2, 2);
    if (script.wait != 0 || script.data != LUA_REFNIL) {
        lua_pushinteger(L, script.wait);
        lua_rawseti(L, -2, 3);
        pushReference(L, script.data);
        lua_rawseti(L, -2, 4);
    }
}

// Reads the installed-script table at index; errors name argument arg. The fields are
// checked [1], [3], [2], [4], so that the function reference, the first thing taken, is
// never left behind by a later error.
InstalledScript parseInstalled(lua_State* L, int index, int arg) {
    InstalledScript script{};
    lua_Integer value = 0;
    lua_rawgeti(L, index, 1);
    if (!integerIn(L, -1, 1, INT32_MAX, value)) luaL_argerror(L, arg, "Invalid duration");
    script.duration = static_cast<int32_t>(value);
    lua_rawgeti(L, index, 3);
    value = 0;
    if (!lua_isnil(L, -1) && !integerIn(L, -1, 0, INT32_MAX, value))
        luaL_argerror(L, arg, "Invalid wait");
    script.wait = static_cast<int32_t>(value);
    lua_rawgeti(L, index, 2);
    if (lua_type(L, -1) == LUA_TFUNCTION) {
        script.function = refTake(L, -1);
    } else if (lua_type(L, -1) == LUA_TSTRING) {
        script.function = compileScriptFromLua(L, lua_tostring(L, -1));
    } else {
        luaL_argerror(L, arg, "Invalid function");
    }
    lua_rawgeti(L, index, 4);
    script.data = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pop(L, 3);
    return script;
}

int containerInstall(lua_State* L) {
    ScriptContainer& container = checkContainer(L);
    luaL_checktype(L, 2, LUA_TTABLE);
    containerAppendInstalled(container, parseInstalled(L, 2, 2));
    return 0;
}

int indexTrigger(lua_State* L, const ScriptContainer& container) {
    if (stringIs(L, 2, "Install")) {
        scriptState().refs.install.push(L);
        return 1;
    }
    container.triggers[checkTrigger(L, container, 2)].function.push(L);
    return 1;
}

int containerIndex(lua_State* L) {
    const ScriptContainer& container = checkContainer(L);
    switch (lua_type(L, 2)) {
    case LUA_TNUMBER: {
        uint64_t position = 0;
        if (positionBelow(L, 2, container.installed.count(), position)) {
            pushInstalledTable(L, container.installed[position]);
        } else {
            lua_pushnil(L);
        }
        return 1;
    }
    case LUA_TSTRING:
        return indexTrigger(L, container);
    default:
        return luaL_typerror(L, 2, "string or integer");
    }
}

// container[n] = nil removes the n-th script; a table replaces it or, at count + 1,
// appends one.
void writeInstalled(lua_State* L, ScriptContainer& container) {
    int valueType = lua_type(L, 3);
    if (valueType != LUA_TNIL && valueType != LUA_TTABLE) luaL_typerror(L, 3, "nil or table");
    uint64_t count = container.installed.count();
    uint64_t position = 0;
    if (!positionBelow(L, 2, valueType == LUA_TTABLE ? count + 1 : count, position))
        luaL_argerror(L, 2, "Invalid index");
    if (valueType == LUA_TNIL) {
        containerRemoveInstalled(container, position);
        return;
    }
    InstalledScript script = parseInstalled(L, 3, 3);
    if (position == count) {
        containerAppendInstalled(container, script);
    } else {
        containerReplaceInstalled(container, position, script);
    }
}

void writeTrigger(lua_State* L, ScriptContainer& container) {
    Trigger& trigger = container.triggers[checkTrigger(L, container, 2)];
    CountedRef function;
    switch (lua_type(L, 3)) {
    case LUA_TNIL:
        break;
    case LUA_TFUNCTION:
        function = takeCounted(L, 3);
        break;
    case LUA_TSTRING:
        function = CountedRef::adopt(compileScriptFromLua(L, lua_tostring(L, 3)));
        break;
    default:
        luaL_typerror(L, 3, "nil, function or string");
    }
    trigger.function = std::move(function);
}

int containerNewIndex(lua_State* L) {
    ScriptContainer& container = checkContainer(L);
    lua_settop(L, 3);
    switch (lua_type(L, 2)) {
    case LUA_TNUMBER:
        writeInstalled(L, container);
        return 0;
    case LUA_TSTRING:
        writeTrigger(L, container);
        return 0;
    default:
        return luaL_typerror(L, 2, "string or integer");
    }
}

// The step of pairs: the triggers in order (Lua name, function or nil), then the installed
// scripts (1, table), (2, table), ...
int containerNext(lua_State* L) {
    const ScriptContainer& container = checkContainer(L);
    int64_t step = 0; // triggers first, then the installed scripts
    switch (lua_type(L, 2)) {
    case LUA_TNONE:
    case LUA_TNIL:
        break;
    case LUA_TSTRING:
        step = checkTrigger(L, container, 2) + 1;
        break;
    case LUA_TNUMBER: {
        lua_Integer n = 0;
        if (!integerIn(L, 2, 0, INT32_MAX, n)) return 0;
        step = container.triggerCount + n;
        break;
    }
    default:
        return luaL_typerror(L, 2, "nil, string or number");
    }
    if (step < container.triggerCount) {
        const Trigger& trigger = container.triggers[step];
        lua_pushstring(L, trigger.luaName);
        trigger.function.push(L);
        return 2;
    }
    uint64_t position = static_cast<uint64_t>(step - container.triggerCount);
    if (position >= container.installed.count()) return 0;
    lua_pushinteger(L, static_cast<lua_Integer>(position + 1));
    pushInstalledTable(L, container.installed[position]);
    return 2;
}

// The step of ipairs: (1, table), (2, table), ... over the installed scripts.
int containerGeti(lua_State* L) {
    const ScriptContainer& container = checkContainer(L);
    lua_Integer previous = luaL_checkinteger(L, 2);
    if (previous < 0 || static_cast<uint64_t>(previous) >= container.installed.count()) return 0;
    lua_pushinteger(L, previous + 1);
    pushInstalledTable(L, container.installed[static_cast<uint64_t>(previous)]);
    return 2;
}

} // namespace

const ElementType kScriptContainerType{
    .name = "script container",
    .index = containerIndex,
    .newindex = containerNewIndex,
    .next = containerNext,
    .geti = containerGeti,
};

void pushScriptContainer(lua_State* L, ScriptContainer& container) {
    pushCachedElement(L, container.element, kScriptContainerType, &container);
}

void registerInstallFunction(lua_State* L) {
    lua_pushcfunction(L, containerInstall);
    scriptState().refs.install = takeRef(L);
}

} // namespace qm
