/*
 * Implements SearchObjects on top of the registry lookups. checkSearchTypes parses the optional
 * type string inside guard, so a parse failure is reported against that argument. searchObjects
 * then either looks up one object by name or collects every object of one concrete type into a new
 * array.
 */
#include "defs/search_objects.h"

#include <lua.hpp>

#include "core/error.h"
#include "defs/object_element.h"
#include "defs/registry.h"
#include "script/binding.h"
#include "script/lua_util.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "CABBE868680BFE8";

// count carries across calls, so the game objects are numbered after the global ones. For example,
// 3 global and 2 game objects give keys 1 to 5.
void appendElements(lua_State* L, const ObjectList& list, int& count) {
    for (uint64_t i = 0; i < list.count; ++i) {
        pushObjectElement(L, objectAt(list, i));
        lua_rawseti(L, -2, ++count);
    }
}

} // namespace

void checkSearchTypes(lua_State* L, int arg, uint32_t& abstractType, uint32_t& concreteType) {
    abstractType = ABSTRACT_UNSET;
    concreteType = CONCRETE_UNSET;
    if (lua_isnoneornil(L, arg)) return;
    if (lua_type(L, arg) != LUA_TSTRING) luaL_typerror(L, arg, "string or nil");
    const char* types = lua_tostring(L, arg);
    guard(L, {.arg = arg, .mask = 0},
          [&] { parseTypeLine(types, &abstractType, &concreteType, true); });
}

int searchObjects(lua_State* L) {
    uint32_t abstractType = ABSTRACT_UNSET;
    uint32_t concreteType = CONCRETE_UNSET;
    checkSearchTypes(L, 2, abstractType, concreteType);
    // Rejected before the name branch, so this also applies to a search by name.
    if (abstractType == ABSTRACT_INSTANCE) return luaL_argerror(L, 2, "Cannot search for instance");

    if (lua_type(L, 1) == LUA_TSTRING) {
        ObjectQuery query;
        query.name = toLookupName(L, 1);
        query.concreteType = concreteType;
        // A null lookup name answers nil without searching.
        if (query.name && findObject(query)) {
            pushObjectElement(L, *query.object);
        } else {
            lua_pushnil(L);
        }
        return 1;
    }
    if (!lua_isnoneornil(L, 1)) return luaL_typerror(L, 1, "string or nil");
    // Without a name, only a concrete type gives a set of objects to list.
    if (concreteType == CONCRETE_UNSET)
        return luaL_argerror(L, 2, "A type string with a concrete part is required if name is nil");
    lua_newtable(L);
    int count = 0;
    appendElements(L, globalObjects(concreteType), count);
    appendElements(L, gameObjects(concreteType), count);
    return 1;
}

void registerSearchObjects(lua_State* L) {
    lua_register(L, "SearchObjects", searchObjects);
}

} // namespace qm
