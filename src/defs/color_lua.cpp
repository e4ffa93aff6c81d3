/*
 * Converts colors between their Lua form and Color, using the text reader and formatter from
 * color.h.
 */
#include "defs/color_lua.h"

#include "script/binding.h"

namespace qm {

void pushColor(lua_State* L, const Color& color) {
    if (!color.present) {
        lua_pushnil(L);
        return;
    }
    lua_pushstring(L, colorText(color).c_str());
}

void assignColor(lua_State* L, int arg, Color& dest, bool allowNil, bool allowAlpha) {
    if (allowNil && lua_isnil(L, arg)) {
        dest = Color{};
        return;
    }
    if (lua_type(L, arg) != LUA_TSTRING) luaL_typerror(L, arg, "color string");
    const char* text = lua_tostring(L, arg);
    Color color;
    // Reading into a fresh Color leaves dest untouched when parsing fails. It also avoids the
    // overwrite warning for a field that is already set.
    if (!guardWork({}, [&] { interpretColor(text, color, allowAlpha); }))
        luaL_typerror(L, arg, "color string");
    dest = color;
}

} // namespace qm
