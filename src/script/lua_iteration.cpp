// pairs and ipairs that honour __pairs and __ipairs.
//
// Elements are userdata, and scripts iterate them with pairs and ipairs. The LuaJIT we link
// honours those metamethods only when built with 5.2 compatibility, which the packaged
// library is not, so set-up asks the library and, when it ignores them, replaces both
// globals before the base environment is taken. The replacements return exactly what the
// library's own return for everything without the metamethod: the same `next` and the same
// ipairs step function (kept as upvalues), and the same argument errors.
#include "script/lua_state.h"

namespace qm {
namespace {

int markerMetamethod(lua_State* L) {
    lua_pushboolean(L, 1);
    return 1;
}

// Calls the global on a table whose metatable has the event; the library honoured the
// event when the marker came back instead of its own step function.
bool honours(lua_State* L, const char* global, const char* event) {
    int top = lua_gettop(L);
    lua_getglobal(L, global);
    lua_newtable(L);
    lua_newtable(L);
    lua_pushcfunction(L, markerMetamethod);
    lua_setfield(L, -2, event);
    lua_setmetatable(L, -2);
    bool honoured = lua_pcall(L, 1, 1, 0) == 0 && lua_isboolean(L, -1);
    lua_settop(L, top);
    return honoured;
}

// Upvalues: the library's own step, the first key, the metamethod's name. With the
// metamethod: its first three results; otherwise what the library's function returns.
int iterateHonouringMetamethod(lua_State* L) {
    luaL_checkany(L, 1);
    if (luaL_getmetafield(L, 1, lua_tostring(L, lua_upvalueindex(3)))) {
        lua_pushvalue(L, 1);
        lua_call(L, 1, 3);
        return 3;
    }
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_pushvalue(L, lua_upvalueindex(2));
    return 3;
}

// The library's step is on the stack; the first key and the event complete the upvalues.
void install(lua_State* L, const char* global, const char* event, bool indexed) {
    if (indexed) {
        lua_pushinteger(L, 0);
    } else {
        lua_pushnil(L);
    }
    lua_pushstring(L, event);
    lua_pushcclosure(L, iterateHonouringMetamethod, 3);
    lua_setglobal(L, global);
}

} // namespace

bool libraryHonoursIterationMetamethods(lua_State* L) {
    return honours(L, "pairs", "__pairs") && honours(L, "ipairs", "__ipairs");
}

void installIterationFunctions(lua_State* L) {
    lua_getglobal(L, "next");
    install(L, "pairs", "__pairs", false);
    // The library's ipairs step is what its ipairs returns first.
    lua_getglobal(L, "ipairs");
    lua_newtable(L);
    lua_call(L, 1, 1);
    install(L, "ipairs", "__ipairs", true);
}

} // namespace qm
