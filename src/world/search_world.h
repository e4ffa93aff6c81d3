#pragma once
// SearchWorld (name, types): the script function that finds placed instances in the
// running game's world, in world order; nil while no game runs or when none matches.
// Objects cannot be searched ("Cannot search for object").
struct lua_State;

namespace qm {

// Registers SearchWorld (a registrar of the stage-level functions).
void registerSearchWorld(lua_State* L);

} // namespace qm
