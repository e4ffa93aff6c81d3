/*
 * Registers the SearchWorld script function, which checks a name and a search type, refuses the
 * OBJECT abstract type, and returns the first matching world instance as an actor value or nil.
 */
#include "world/search_world.h"

#include <lua.hpp>

#include "defs/object_types.h"
#include "defs/search_objects.h"
#include "script/lua_util.h"
#include "world/actors/actor_handle.h"
#include "world/world.h"

namespace qm {
namespace {

int searchWorld(lua_State* L) {
    luaL_checkstring(L, 1);
    uint32_t abstractType = ABSTRACT_UNSET;
    uint32_t concreteType = CONCRETE_UNSET;
    checkSearchTypes(L, 2, abstractType, concreteType);
    // The check runs before the name lookup, so an object search fails even for a name that
    // matches nothing.
    if (abstractType == ABSTRACT_OBJECT) return luaL_argerror(L, 2, "Cannot search for object");
    const char* name = toLookupName(L, 1);
    // A null lookup name skips the world search, and the function returns nil.
    ActorInstance* instance = name ? worldFindInstance(concreteType, name) : nullptr;
    if (instance)
        pushActorInstance(L, *instance);
    else
        lua_pushnil(L);
    return 1;
}

} // namespace

void registerSearchWorld(lua_State* L) {
    lua_register(L, "SearchWorld", searchWorld);
}

} // namespace qm
