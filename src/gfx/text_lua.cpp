#include "gfx/text_lua.h"

#include <cstdio>

#include "core/error.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "F428B5E3473878A";

} // namespace

int textNewIndex(lua_State* L) {
    checkElement(L, 1, handlerType(L));
    lua_settop(L, 3);
    if (!writeThroughMask(L, "newindexmask")) return luaL_argerror(L, 2, "Invalid index");
    return 0;
}

const char* optionalString(lua_State* L, const char* expected) {
    if (lua_isnil(L, 3)) return nullptr;
    if (lua_type(L, 3) != LUA_TSTRING) luaL_typerror(L, 3, expected);
    return lua_tostring(L, 3);
}

// The Lua error is raised after the frame is closed: no unwind may cross a Lua call.
void guardValue(lua_State* L, int arg, const char* fallback, const std::function<void()>& read) {
    char message[kErrorMessageSize] = {};
    int failure = tryFrame(ERROR_WARNING, nullptr, read);
    if (failure == ERROR_RECOVERABLE)
        std::snprintf(message, sizeof message, "%s", *latestMessage() ? latestMessage() : fallback);
    else if (failure != 0)
        FRAME_FATAL();
    if (message[0]) luaL_argerror(L, arg, message);
}

} // namespace qm
