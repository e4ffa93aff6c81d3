/*
 * Builds and tears down the process's single Lua state, kept in the shared ScriptState. luaStartup
 * resets that state, opens the libraries, and stores C functions and library functions as registry
 * references. It then runs the plan's registrars and element types around the point where the base
 * environment is copied. Globals added after that copy are collected as the stage functions.
 * luaShutdown sets the shutting-down flag before closing and clears everything afterwards, and
 * luaExitHook prints a traceback and the active context when a fatal error happens during a Lua
 * call.
 */
#include "script/lua_state.h"

#include <cstdio>
#include <string>

#include "core/error.h"
#include "script/element.h"
#include "script/environment.h"
#include "script/globals.h"
#include "script/lua_util.h"
#include "script/script_state.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "2BA849EDBCC958D";

// An error outside every protected call has nowhere to go: report it like any fatal one.
int panic(lua_State* L) {
    // A non-string error value gives a null text, reported as an empty message.
    const char* message = lua_tostring(L, -1);
    FATAL("%s", message ? message : "");
    return 0;
}

void openLibraries(lua_State* L) {
    struct Library {
        const char* name;
        lua_CFunction open;
    };
    const Library libraries[] = {
        {"", luaopen_base},
        {LUA_TABLIBNAME, luaopen_table},
        {LUA_STRLIBNAME, luaopen_string},
        {LUA_MATHLIBNAME, luaopen_math},
        {LUA_DBLIBNAME, luaopen_debug},
        {LUA_JITLIBNAME, luaopen_jit},
    };
    // Each opener is called through Lua with its library name as the argument; the base library
    // gets the empty name.
    for (const Library& library : libraries) {
        lua_pushcfunction(L, library.open);
        lua_pushstring(L, library.name);
        lua_call(L, 1, 0);
    }
}

void createRegistryTables(lua_State* L) {
    for (const char* key : {kHandOverKey, kHiddenLibrariesKey, kReferenceCountsKey}) {
        lua_newtable(L);
        lua_setfield(L, LUA_REGISTRYINDEX, key);
    }
}

RegistryRef storeFunction(lua_State* L, lua_CFunction function) {
    lua_pushcfunction(L, function);
    return takeRef(L);
}

// Scripts get neither the debug library nor jit; the engine keeps them in "0030".
void hideLibraries(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, kHiddenLibrariesKey);
    for (const char* name : {LUA_DBLIBNAME, LUA_JITLIBNAME}) {
        lua_getglobal(L, name);
        // Both libraries were opened just before, so a missing one means set-up went wrong.
        if (lua_isnil(L, -1)) FATAL_BARE();
        lua_setfield(L, -2, name);
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    lua_pop(L, 1);
}

void runRegistrars(lua_State* L, std::span<const LuaRegistrar> registrars) {
    for (LuaRegistrar registrar : registrars)
        registrar(L);
}

RegistryRef storeBaseEnvironment(lua_State* L) {
    pushDeepCopy(L, LUA_GLOBALSINDEX);
    return takeRef(L);
}

void storeLibraryFunctions(lua_State* L, LuaReferences& refs) {
    lua_getglobal(L, LUA_STRLIBNAME);
    lua_getfield(L, -1, "match");
    refs.match = takeRef(L);
    lua_pop(L, 1);
    lua_getfield(L, LUA_REGISTRYINDEX, kHiddenLibrariesKey);
    // The debug global is gone by now, so traceback is read from the hidden-libraries table.
    lua_getfield(L, -1, LUA_DBLIBNAME);
    lua_getfield(L, -1, "traceback");
    refs.traceback = takeRef(L);
    lua_pop(L, 2);
}

void registerElementTypes(lua_State* L, std::span<const LuaSetupItem> items) {
    for (const LuaSetupItem& item : items) {
        // The type is registered before its registrar runs, so a registrar placed after a type can
        // rely on it.
        if (item.type) registerElementType(L, *item.type);
        if (item.registrar) item.registrar(L);
    }
}

// Every global that the base environment does not have: what was registered after it.
RegistryRef storeStageFunctions(lua_State* L, const RegistryRef& baseEnvironment) {
    lua_newtable(L);
    int table = lua_gettop(L);
    baseEnvironment.push(L);
    lua_pushnil(L);
    while (lua_next(L, LUA_GLOBALSINDEX)) {
        lua_pushvalue(L, -2);
        // The base environment sits at table + 1. For example, "pairs" is found there and skipped,
        // while a global registered later, such as CreateMint, is not and gets copied.
        lua_rawget(L, table + 1);
        // lua_next never yields a nil value, so nil here means the key is absent from the base; a
        // base global replaced later is not collected.
        bool inBase = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (!inBase) {
            lua_pushvalue(L, -2);
            // The key copy is on top, so -2 is the value.
            if (lua_istable(L, -2)) {
                pushDeepCopy(L, -2);
            } else {
                lua_pushvalue(L, -2);
            }
            lua_rawset(L, table);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return takeRef(L);
}

} // namespace

void luaStartup(const LuaSetupPlan& plan) {
    ScriptState& script = scriptState();
    if (script.lua) FATAL_BARE();
    // Leftovers from an earlier state are dropped before the new state is created.
    script.refs = LuaReferences{};
    script.types.clear();
    script.chunkSites.clear();
    lua_State* L = luaL_newstate();
    if (!L) FATAL_BARE();
    script.lua = L;
    ++script.generation;
    lua_atpanic(L, panic);
    LuaReferences& refs = script.refs;

    openLibraries(L);
    // This must come before the base environment is copied so every game gets the replacements.
    if (!libraryHonoursIterationMetamethods(L)) installIterationFunctions(L);
    createRegistryTables(L);
    refs.readOnlyRaiser = storeFunction(L, readOnlyRaiser);
    refs.genericPairs = storeFunction(L, genericPairs);
    refs.genericIpairs = storeFunction(L, genericIpairs);
    hideLibraries(L);
    // Scripts see no _G at start-up; enterGroupEnvironment sets one in each group environment.
    lua_pushnil(L);
    lua_setglobal(L, "_G");

    runRegistrars(L, plan.scriptGlobals);
    registerEngineGlobals(L);
    runRegistrars(L, plan.window);
    runRegistrars(L, plan.storage);
    // Only what was registered up to here is in the base environment every game starts from.
    refs.baseEnvironment = storeBaseEnvironment(L);

    runRegistrars(L, plan.stageFunctions);
    storeLibraryFunctions(L, refs);
    registerElementTypes(L, plan.elementTypes);
    refs.stageFunctions = storeStageFunctions(L, refs.baseEnvironment);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    refs.globals = takeRef(L);
}

void luaShutdown() {
    ScriptState& script = scriptState();
    if (!script.lua) return;
    // Set before lua_close so that finalisers running during the close see it.
    scriptState().shuttingDown = true;
    lua_close(script.lua);
    script.lua = nullptr;
    script.refs = LuaReferences{};
    script.types.clear();
    script.chunkSites.clear();
}

lua_State* luaState() {
    lua_State* L = scriptState().lua;
    if (!L) FATAL_BARE();
    return L;
}

void luaExitHook() {
    const ScriptState& script = scriptState();
    lua_State* L = script.lua;
    lua_Debug running;
    // A traceback is printed only when it was stored and a Lua function is running.
    if (!L || script.refs.traceback.empty() || !lua_getstack(L, 0, &running)) return;
    if (!lua_checkstack(L, 4)) return;
    int top = lua_gettop(L);
    script.refs.traceback.push(L);
    // The call runs with no message handler and its result is printed only when it is a string;
    // the stack is then restored to its earlier top.
    if (lua_pcall(L, 0, 1, 0) == 0 && lua_isstring(L, -1))
        std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
    lua_settop(L, top);
    std::string context = activeContext(L);
    std::fprintf(stderr, "Active context at the time of error: %s\n", context.c_str());
}

} // namespace qm
