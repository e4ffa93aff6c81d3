#pragma once
// The Window script global: a "window" element whose fields are the requested window
// settings. Writes are validated here and take effect at the next apply step.
#include <lua.hpp>

namespace qm {

struct ElementType;

extern const ElementType kWindowType;

// Resets the settings to their defaults and registers the type and the Window global.
void registerWindowGlobal(lua_State* L);

} // namespace qm
