#pragma once
// The engine globals that belong to no element type: EType, AbsPath and ENGINE_VERSION.
#include <lua.hpp>

namespace qm {

// Registers EType, AbsPath and ENGINE_VERSION as globals.
void registerEngineGlobals(lua_State* L);

// What EType answers for the value at index: the element type's name for elements, the
// described name for the object "element" and for actors (light userdata), Lua's type
// name for everything else. A numeric "type" counts only on the metatable the engine
// registered: a userdata with a metatable a script made is "userdata" whatever it holds,
// unless its "type" is a string.
const char* elementTypeName(lua_State* L, int index);

} // namespace qm
