/*
 * Ties each reference to the start-up count of the state it came from, so releasing only reaches
 * luaL_unref while that same state runs and is not shutting down.
 */
#include "script/registry_ref.h"

#include "script/script_state.h"

namespace qm {
namespace detail {

uint32_t referenceGeneration() {
    const ScriptState& script = scriptState();
    return script.lua ? script.generation : 0;
}

lua_State* releasingState(uint32_t generation) {
    const ScriptState& script = scriptState();
    if (!script.lua || script.shuttingDown || script.generation != generation) return nullptr;
    return script.lua;
}

void unrefRegistry(lua_State* L, int id) {
    luaL_unref(L, LUA_REGISTRYINDEX, id);
}

} // namespace detail

RegistryRef takeRef(lua_State* L) {
    return RegistryRef::adopt(luaL_ref(L, LUA_REGISTRYINDEX));
}

RegistryRef refTo(lua_State* L, int index) {
    // The copy is what luaL_ref pops.
    lua_pushvalue(L, index);
    return takeRef(L);
}

} // namespace qm
