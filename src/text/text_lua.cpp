/*
 * Shared helpers of the text element types; both read the written value at stack index 3.
 */
#include "text/text_lua.h"

namespace qm {

int textNewIndex(lua_State* L) {
    checkElement(L, 1, handlerType(L));
    // Drops extra arguments so the value sits on top at index 3.
    lua_settop(L, 3);
    if (!writeThroughMask(L, "newindexmask")) return luaL_argerror(L, 2, "Invalid index");
    return 0;
}

const char* optionalString(lua_State* L, const char* expected) {
    if (lua_isnil(L, 3)) return nullptr;
    if (lua_type(L, 3) != LUA_TSTRING) luaL_typerror(L, 3, expected);
    return lua_tostring(L, 3);
}

} // namespace qm
