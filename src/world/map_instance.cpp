#include "world/map_instance.h"

#include <lua.hpp>

#include "core/engine_state.h"
#include "defs/actor_instance_definition.h"
#include "defs/object_types.h"
#include "gfx/texture.h"
#include "script/element.h"
#include "script/lua_state.h"
#include "world/actor_handle.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "7E2D95B04C1A3F6";

void buildGrid(MapInstance& map) {
    map.gridBuilt = true;
    map.idle = 0;
}

void dropGrid(MapInstance& map) {
    map.gridBuilt = false;
    map.idle = 0;
}

void createTable(lua_State* L, MapInstance& map) {
    lua_createtable(L, 0, 4);
    lua_pushinteger(L, map.data.width);
    lua_setfield(L, -2, "width");
    lua_pushinteger(L, map.data.height);
    lua_setfield(L, -2, "height");
    lua_pushstring(L, colorText(map.data.background).c_str());
    lua_setfield(L, -2, "bgColor");
    map.table = luaL_ref(L, LUA_REGISTRYINDEX);
}

// Every record in a map is an actor; anything else is an inconsistency of the world.
ActorInstance& actorAt(MapInstance& map, size_t index) {
    ActorInstance* instance = map.instances[index];
    if (instance->typeTag != CONCRETE_ACTOR) FATAL_BARE();
    return *instance;
}

} // namespace

MapInstance* mapInstanceNew(const GameObject& entry) {
    if (entry.abstractType != ABSTRACT_OBJECT || entry.concreteType != CONCRETE_MAP ||
        !entry.name || !entry.definition)
        FATAL_BARE();
    return mapInstanceFromDefinition(*static_cast<const MapDefinition*>(entry.definition));
}

MapInstance* mapInstanceFromDefinition(const MapDefinition& definition) {
    auto* map = new MapInstance;
    mapDefinitionCopy(definition, &map->data);
    map->definition = &definition;
    createTable(luaState(), *map);
    return map;
}

void mapInstanceFree(MapInstance* map) {
    lua_State* L = luaState();
    staleCachedElement(L, map->handle);
    luaL_unref(L, LUA_REGISTRYINDEX, map->table);
    if (map->gridBuilt) dropGrid(*map);
    for (ActorInstance* instance : map->instances) {
        if (instance->typeTag != CONCRETE_ACTOR) FATAL_BARE();
        actorInstanceRelease(L, instance);
    }
    mapDefinitionFree(&map->data, true);
    delete map;
}

void mapUpdate(MapInstance& map, int32_t activity) {
    if (activity == kMapLookedAt) {
        if (!map.gridBuilt)
            buildGrid(map);
        else
            map.idle = 0;
    } else if (map.gridBuilt && ++map.idle > kMapIdleLimit) {
        dropGrid(map);
    }
    auto update = engine().world.actors.update;
    for (size_t i = 0; i < map.instances.size(); ++i) {
        ActorInstance& actor = actorAt(map, i);
        if (update) update(map, actor);
    }
}

void mapDraw(MapInstance& map, int32_t) {
    if (!map.gridBuilt) mapUpdate(map, kMapLookedAt);
    if (engine().gfx.screen.drawable && map.data.background.present) fillArea(map.data.background);
    auto draw = engine().world.actors.draw;
    for (size_t i = 0; i < map.instances.size(); ++i) {
        ActorInstance& actor = actorAt(map, i);
        if (draw) draw(map, actor);
    }
}

void mapResize(MapInstance& map, int32_t MapDefinition::*member, int32_t tiles) {
    bool rebuild = map.gridBuilt;
    if (rebuild) dropGrid(map);
    map.data.*member = tiles;
    if (rebuild) buildGrid(map);
}

void pushMapInstance(lua_State* L, MapInstance& map) {
    pushCachedElement(L, map.handle, kMapInstanceType, &map);
}

} // namespace qm
