#pragma once
// Colors seen from scripts: read as their text form (nil when unset) and assigned as a
// string in the color syntax, or nil where the field allows an absent color. Anything else,
// or a string that does not parse, is Lua's type error naming "color string", and the field
// keeps its value.
#include <lua.hpp>

#include "defs/color.h"

namespace qm {

void pushColor(lua_State* L, const Color& color);

// Reads argument arg into dest. Returns only when dest was assigned.
void assignColor(lua_State* L, int arg, Color& dest, bool allowNil, bool allowAlpha);

} // namespace qm
