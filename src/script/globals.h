#pragma once
// The engine globals that belong to no element type: EType, AbsPath and ENGINE_VERSION.
#include <lua.hpp>

namespace qm {

// Registers EType, AbsPath and ENGINE_VERSION as globals.
void registerEngineGlobals(lua_State* L);

// What EType answers for the value at index: the element type's name for elements, the
// described name for the object "element" and for actors (light userdata), Lua's type
// name for everything else.
const char* elementTypeName(lua_State* L, int index);

} // namespace qm
