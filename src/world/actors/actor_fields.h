#pragma once
// The fields of an actor instance that scripts reach in the engine's record rather than in
// the instance's table: they exist on every instance, are never stored in its table and do
// not appear in pairs.
//   flags     the state bits (ON_GROUND 1, MIDAIR 2, SLIDING 4, JUST_RECEIVED_DAMAGE 8,
//             JUST_LANDED 16, JUST_DIED 32). Only JUST_DIED is the script's: a write sets
//             or clears it from the value's bit 32 and leaves the engine's bits as they are.
//   position  {x = ..., y = ...} in 1/60 pixel (a new table on every read); a write takes
//             such a table and moves the instance there, its pixel position with it.
//   velocity  {x = ..., y = ...} in 1/60 pixel per update, the unit of the motion modifiers.
// Numbers are narrowed to 32 bits by clamping; anything else than a table of two numbers
// is the Lua error "Field %s takes a table of numbers x and y".
#include <lua.hpp>

namespace qm {

struct ActorInstance;

// With the key at index 2: pushes the field's value and returns true, or returns false
// when the key is no engine field.
bool pushActorField(lua_State* L, const ActorInstance& instance);
// With the key at index 2 and the value at index 3: writes the field and returns true, or
// returns false when the key is no engine field.
bool writeActorField(lua_State* L, ActorInstance& instance);

} // namespace qm
