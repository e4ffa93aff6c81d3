/*
 * Serves the Lua index and newindex calls of the "animation" element. Each handler checks that
 * argument 1 is an element of kAnimationType, turns the key in argument 2 into a field, and reads
 * or writes the AnimationState its binding points at. Writes then run the binding's change
 * callback with its owner.
 */
#include "gfx/animation_lua.h"

#include <lua.hpp>

#include <cstring>

#include "gfx/animation.h"
#include "script/element.h"

namespace qm {
namespace {

enum AnimationField { FIELD_SPEED, FIELD_FRAME, FIELD_NONE };

AnimationField fieldOf(lua_State* L) {
    // A key that is not a string matches neither name, so it falls through to FIELD_NONE.
    const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "";
    if (std::strcmp(key, "speed") == 0) return FIELD_SPEED;
    if (std::strcmp(key, "frame") == 0) return FIELD_FRAME;
    return FIELD_NONE;
}

AnimationBinding& checkBinding(lua_State* L) {
    return *static_cast<AnimationBinding*>(checkElement(L, 1, kAnimationType)->record);
}

int animationIndex(lua_State* L) {
    AnimationBinding& binding = checkBinding(L);
    switch (fieldOf(L)) {
    case FIELD_SPEED:
        lua_pushnumber(L, binding.state->speed);
        return 1;
    case FIELD_FRAME:
        lua_pushnumber(L, animationFrame(*binding.state));
        return 1;
    case FIELD_NONE:
        break;
    }
    return luaL_argerror(L, 2, "Invalid field");
}

int animationNewIndex(lua_State* L) {
    AnimationBinding& binding = checkBinding(L);
    AnimationField field = fieldOf(L);
    // The key is checked before the value, so an unknown key is reported as argument 2 even when
    // the value is also wrong.
    if (field == FIELD_NONE) return luaL_argerror(L, 2, "Invalid field");
    double value = luaL_checknumber(L, 3);
    if (field == FIELD_SPEED) {
        binding.state->speed = value;
    } else {
        // Writing "frame" sets the position as given, while reading it goes through
        // animationFrame.
        binding.state->position = value;
    }
    // The callback is optional; without one, the write only changes the state.
    if (binding.changed) binding.changed(binding.owner);
    return 0;
}

} // namespace

const ElementType kAnimationType{
    .name = "animation",
    .index = animationIndex,
    .newindex = animationNewIndex,
    .gc = elementGc,
};

} // namespace qm
