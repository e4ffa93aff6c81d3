/*
 * Serves the engine-held fields of an actor instance to scripts. A string key at stack index 2
 * picks flags, position or velocity. Reads push the value, and writes take the value at index 3.
 * Pairs travel as fresh {x, y} tables, numbers are clamped to 32 bits before narrowing, and a
 * write to position also refreshes the pixel position.
 */
#include "world/actors/actor_fields.h"

#include <cstdint>
#include <cstring>

#include "defs/condition.h"
#include "script/lua_util.h"
#include "world/actors/actor_instance_definition.h"
#include "world/actors/motion.h"

namespace qm {
namespace {

enum ActorField { FIELD_NONE, FIELD_FLAGS, FIELD_POSITION, FIELD_VELOCITY };

ActorField fieldAt(lua_State* L, int index) {
    // Only string keys can name a field; a number key is rejected here, so lua_tostring never
    // converts it in place on the stack.
    if (lua_type(L, index) != LUA_TSTRING) return FIELD_NONE;
    const char* key = lua_tostring(L, index);
    if (std::strcmp(key, "flags") == 0) return FIELD_FLAGS;
    if (std::strcmp(key, "position") == 0) return FIELD_POSITION;
    if (std::strcmp(key, "velocity") == 0) return FIELD_VELOCITY;
    return FIELD_NONE;
}

void pushPair(lua_State* L, const IntPair& pair) {
    lua_createtable(L, 0, 2);
    lua_pushinteger(L, pair.x);
    lua_setfield(L, -2, "x");
    lua_pushinteger(L, pair.y);
    lua_setfield(L, -2, "y");
}

// luaL_error does not return, so a missing or non-number component never reaches the clamp; table
// must be an absolute index, since lua_getfield pushes above it.
int32_t pairComponent(lua_State* L, int table, const char* component, const char* field) {
    lua_getfield(L, table, component);
    if (lua_type(L, -1) != LUA_TNUMBER)
        luaL_error(L, "Field %s takes a table of numbers x and y", field);
    const int64_t value = clampNumber(lua_tonumber(L, -1), INT32_MIN, INT32_MAX);
    lua_pop(L, 1);
    return static_cast<int32_t>(value);
}

IntPair readPair(lua_State* L, int index, const char* field) {
    if (!lua_istable(L, index)) luaL_error(L, "Field %s takes a table of numbers x and y", field);
    const int32_t x = pairComponent(L, index, "x", field);
    const int32_t y = pairComponent(L, index, "y", field);
    return IntPair{x, y};
}

} // namespace

bool pushActorField(lua_State* L, const ActorInstance& instance) {
    switch (fieldAt(L, 2)) {
    case FIELD_FLAGS:
        lua_pushnumber(L, instance.stateFlags);
        return true;
    case FIELD_POSITION:
        pushPair(L, instance.position);
        return true;
    case FIELD_VELOCITY:
        pushPair(L, instance.velocity);
        return true;
    default:
        return false;
    }
}

bool writeActorField(lua_State* L, ActorInstance& instance) {
    switch (fieldAt(L, 2)) {
    case FIELD_FLAGS: {
        // Only the JUST_DIED bit comes from the script: writing 33 sets JUST_DIED and leaves every
        // engine bit as it was, while writing 1 clears it.
        const auto bits = static_cast<uint32_t>(clampNumber(luaL_checknumber(L, 3), 0, UINT32_MAX));
        instance.stateFlags =
            (instance.stateFlags & ~uint32_t{STATE_JUST_DIED}) | (bits & STATE_JUST_DIED);
        return true;
    }
    case FIELD_POSITION:
        instance.position = readPair(L, 3, "position");
        refreshPixelPosition(instance);
        return true;
    case FIELD_VELOCITY:
        instance.velocity = readPair(L, 3, "velocity");
        return true;
    default:
        return false;
    }
}

} // namespace qm
