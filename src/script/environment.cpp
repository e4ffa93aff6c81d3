/*
 * Switches the globals between environments by moving entries rather than swapping tables.
 * enterGroupEnvironment saves the current entries and metatable, then refills the stored globals
 * table from a deep copy of the base environment. addStageFunctions adds the stage-level functions
 * once the group has loaded, and restoreEnvironment empties the globals and copies the saved
 * entries back. Every copy and clear goes through lua_next and lua_rawset, so a metatable on
 * either table cannot intercept it. The saved references must stay set from the switch until the
 * restore.
 */
#include "script/environment.h"

#include "core/error.h"
#include "script/lua_util.h"
#include "script/script_state.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "5B79865851F6C65";

// Assigning nil to existing keys during a traversal is allowed, so one walk empties it.
void clearTable(lua_State* L, int index) {
    index = absoluteIndex(L, index);
    lua_pushnil(L);
    while (lua_next(L, index)) {
        lua_pop(L, 1);
        // The copy of the key is consumed by the rawset; the original stays on top for the next
        // lua_next.
        lua_pushvalue(L, -1);
        lua_pushnil(L);
        lua_rawset(L, index);
    }
}

void setThreadEnvironment(lua_State* L, int table) {
    table = absoluteIndex(L, table);
    lua_pushthread(L);
    lua_pushvalue(L, table);
    lua_setfenv(L, -2);
    lua_pop(L, 1);
}

} // namespace

void copyEntries(lua_State* L, int from, int to, bool deep) {
    from = absoluteIndex(L, from);
    to = absoluteIndex(L, to);
    // Each level holds a key, a value and a copy of each; a deep copy recurses and checks again
    // for its own level.
    if (!lua_checkstack(L, 4)) FATAL_BARE();
    lua_pushnil(L);
    while (lua_next(L, from)) {
        lua_pushvalue(L, -2);
        if (deep && lua_istable(L, -2)) {
            pushDeepCopy(L, -2);
        } else {
            lua_pushvalue(L, -2);
        }
        lua_rawset(L, to);
        lua_pop(L, 1);
    }
}

void pushDeepCopy(lua_State* L, int index) {
    index = absoluteIndex(L, index);
    lua_newtable(L);
    copyEntries(L, index, -1, true);
}

void enterGroupEnvironment(lua_State* L, SavedEnvironment& saved) {
    const LuaReferences& refs = scriptState().refs;
    int top = lua_gettop(L);
    saved.metatable.reset();
    // The metatable is detached for the group's whole time and put back only by
    // restoreEnvironment.
    if (lua_getmetatable(L, LUA_GLOBALSINDEX)) {
        saved.metatable = takeRef(L);
        lua_pushnil(L);
        lua_setmetatable(L, LUA_GLOBALSINDEX);
    }
    lua_newtable(L);
    copyEntries(L, LUA_GLOBALSINDEX, -1, false);
    clearTable(L, LUA_GLOBALSINDEX);
    saved.snapshot = takeRef(L);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    saved.globals = takeRef(L);

    // From here the thread's globals are the table stored at start-up, emptied and refilled with a
    // deep copy of the base, so changes a game makes to nested tables never reach the base
    // environment.
    refs.globals.push(L);
    int globals = lua_gettop(L);
    setThreadEnvironment(L, globals);
    lua_pushnil(L);
    lua_setmetatable(L, globals);
    clearTable(L, globals);
    refs.baseEnvironment.push(L);
    copyEntries(L, -1, globals, true);
    lua_pushvalue(L, globals);
    // Start-up removed _G, so each group environment gets its own pointing at itself.
    lua_setfield(L, globals, "_G");
    lua_settop(L, top);
}

void addStageFunctions(lua_State* L) {
    scriptState().refs.stageFunctions.push(L);
    copyEntries(L, -1, LUA_GLOBALSINDEX, true);
    lua_pop(L, 1);
}

void restoreEnvironment(lua_State* L, SavedEnvironment& saved) {
    if (saved.globals.empty()) FATAL_BARE();
    int top = lua_gettop(L);
    lua_pushnil(L);
    lua_setmetatable(L, LUA_GLOBALSINDEX);
    clearTable(L, LUA_GLOBALSINDEX);
    saved.globals.push(L);
    setThreadEnvironment(L, -1);
    lua_pop(L, 1);
    saved.globals.reset();
    if (!saved.metatable.empty()) {
        saved.metatable.push(L);
        lua_setmetatable(L, LUA_GLOBALSINDEX);
        saved.metatable.reset();
    }
    // The metatable is back before the snapshot is copied, but the copy uses rawset, so none of
    // its handlers run; values are the saved ones, shared rather than copied.
    saved.snapshot.push(L);
    copyEntries(L, -1, LUA_GLOBALSINDEX, false);
    saved.snapshot.reset();
    lua_settop(L, top);
}

} // namespace qm
