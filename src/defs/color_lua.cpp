#include "defs/color_lua.h"

#include "core/error.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "40F365DE786B5D5";

} // namespace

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
    int failure =
        tryFrame(ERROR_WARNING, nullptr, [&] { interpretColor(text, color, allowAlpha); });
    if (failure == ERROR_RECOVERABLE) luaL_typerror(L, arg, "color string");
    if (failure != 0) FRAME_FATAL();
    dest = color;
}

} // namespace qm
