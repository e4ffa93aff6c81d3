#include "script/lua_util.h"

#include <cmath>
#include <cstring>
#include <optional>

#include "core/error.h"
#include "script/globals.h"
#include "script/lua_state.h"
#include "script/refs.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "948B69A878B25A2";

// The text of the element at position; a missing one leaves the Lua stack as it was at
// top and raises "Missing property".
const char* requireElement(lua_State* L, int top, PathElements& path, int position) {
    const char* text = position < path.count() ? path.element(position) : nullptr;
    if (!text) {
        lua_settop(L, top);
        RAISE(ERROR_RECOVERABLE, "Missing property");
    }
    return text;
}

// A positive integer key below the first missing index was visited in the first phase.
bool visitedInOrder(lua_State* L, int key, int firstMissing) {
    if (lua_type(L, key) != LUA_TNUMBER) return false;
    lua_Number number = lua_tonumber(L, key);
    return number >= 1 && number < firstMissing && number == std::floor(number);
}

int readName(lua_State* L) {
    lua_getfield(L, 1, "name");
    return 1;
}

// self.name through the element's own handler, which may raise (a stale handle, a type
// without a name): in a message handler that must not become a second error.
std::optional<std::string> elementName(lua_State* L, int self) {
    lua_pushcfunction(L, readName);
    lua_pushvalue(L, self);
    if (lua_pcall(L, 1, 1, 0) != 0) return std::nullopt;
    int type = lua_type(L, -1);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) return std::nullopt;
    return lua_tostring(L, -1);
}

} // namespace

const char* toLookupName(lua_State* L, int index) {
    size_t length = 0;
    const char* name = lua_tolstring(L, index, &length);
    return std::strlen(name) == length ? name : nullptr;
}

int64_t clampNumber(lua_Number number, int64_t low, int64_t high) {
    // A bound converted to double rounds to the nearest double, so a number strictly
    // between the converted bounds converts to an integer within [low, high].
    lua_Number whole = std::isnan(number) ? 0 : std::trunc(number);
    if (whole <= static_cast<lua_Number>(low)) return low;
    if (whole >= static_cast<lua_Number>(high)) return high;
    return static_cast<int64_t>(whole);
}

int64_t checkClampedInteger(lua_State* L, int arg, int64_t low, int64_t high) {
    return clampNumber(luaL_checknumber(L, arg), low, high);
}

int32_t checkInt32(lua_State* L, int arg) {
    return static_cast<int32_t>(checkClampedInteger(L, arg, INT32_MIN, INT32_MAX));
}

int argumentsToPath(lua_State* L, std::vector<std::string>& path) {
    int count = lua_gettop(L);
    for (int arg = 2; arg <= count; ++arg) {
        switch (lua_type(L, arg)) {
        case LUA_TSTRING:
            path.emplace_back(lua_tostring(L, arg));
            break;
        case LUA_TFUNCTION:
            path.emplace_back();
            handOver(L, arg, &path.back());
            break;
        default:
            return arg;
        }
    }
    return 0;
}

void metadataToTable(lua_State* L, RegistryRef& slot, PathElements& path, int index) {
    int top = lua_gettop(L);
    if (slot.empty()) {
        lua_newtable(L);
        slot = takeRef(L);
    }
    // top + 1 holds the table being filled, top + 2 the entry under the key.
    slot.push(L);
    const int table = top + 1;
    for (int position = index;; ++position) {
        const char* key = requireElement(L, top, path, position);
        int remaining = path.count() - position;
        if (remaining == 1) {
            lua_pushstring(L, key);
            lua_rawseti(L, table, static_cast<int>(lua_objlen(L, table)) + 1);
            break;
        }
        lua_getfield(L, table, key);
        if (remaining == 2 && lua_isnil(L, -1)) {
            lua_pushstring(L, requireElement(L, top, path, position + 1));
            lua_setfield(L, table, key);
            break;
        }
        if (lua_isnil(L, -1) || lua_type(L, -1) == LUA_TSTRING) {
            // A value given before becomes the first element of the array of values.
            lua_newtable(L);
            if (!lua_isnil(L, -2)) {
                lua_pushvalue(L, -2);
                lua_rawseti(L, -2, 1);
            }
            lua_pushvalue(L, -1);
            lua_setfield(L, table, key);
        } else if (!lua_istable(L, -1)) {
            FATAL_BARE();
        }
        lua_replace(L, table);
        lua_settop(L, table);
    }
    lua_settop(L, top);
}

bool orderedNext(lua_State* L, int index, int& state) {
    index = absoluteIndex(L, index);
    if (state >= 0) {
        lua_pop(L, 1);
        lua_rawgeti(L, index, state + 1);
        if (!lua_isnil(L, -1)) {
            ++state;
            lua_pushinteger(L, state);
            lua_insert(L, -2);
            return true;
        }
        lua_pop(L, 1);
        state = -(state + 1);
        lua_pushnil(L);
    }
    while (lua_next(L, index)) {
        if (!visitedInOrder(L, -2, -state)) return true;
        lua_pop(L, 1);
    }
    return false;
}

std::string activeContext(lua_State* L) {
    int top = lua_gettop(L);
    if (!lua_checkstack(L, 8)) FATAL_BARE();
    std::string context;
    lua_getfield(L, LUA_REGISTRYINDEX, kLoadingNameKey);
    if (lua_islightuserdata(L, -1)) {
        context = std::string("initialization context of ") +
                  static_cast<const char*>(lua_touserdata(L, -1));
    } else {
        // Raw, so that a script's metatable on the globals cannot raise here.
        lua_pushstring(L, "self");
        lua_rawget(L, LUA_GLOBALSINDEX);
        if (!lua_isuserdata(L, -1)) {
            context = "unknown context";
        } else {
            int self = lua_gettop(L);
            context = std::string(elementTypeName(L, self)) + " context";
            if (std::optional<std::string> name = elementName(L, self)) context += " of " + *name;
        }
    }
    lua_settop(L, top);
    return context;
}

} // namespace qm
