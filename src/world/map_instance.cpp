/*
 * Turns a MAP definition into a live map and runs it. The instance gets its own copy of the
 * definition and a script table. The grid, the solidity table and the bodies follow from mapUpdate
 * calls. Each update settles the grid's lifetime, refreshes the BodyWorld, runs the world's actor
 * update callback over each placed actor and then the hits pass. Drawing sends the grid through
 * the view passes with the actor draw callback between them.
 */
#include "world/map_instance.h"

#include <lua.hpp>

#include "core/error.h"
#include "defs/object_types.h"
#include "gfx/canvas.h"
#include "gfx/canvas_lua.h"
#include "gfx/texture.h"
#include "gfx/window.h"
#include "script/element.h"
#include "script/lua_state.h"
#include "stage/stage_kind.h"
#include "world/actors/actor_handle.h"
#include "world/actors/actor_instance_definition.h"
#include "world/actors/hits.h"
#include "world/cameras/camera_attachment.h"
#include "world/map_physics.h"
#include "world/players/player.h"
#include "world/world_state.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "7E2D95B04C1A3F6";

// Every record in a map is an actor; anything else is an inconsistency of the world.
ActorInstance& actorAt(MapInstance& map, size_t index) {
    ActorInstance* instance = map.instances[index];
    // A record with any other type tag stops the program without a message.
    if (instance->typeTag != CONCRETE_ACTOR) FATAL_BARE();
    return *instance;
}

// Building and dropping both restart the idle count, so an idle run is counted from the grid's
// last change.
void buildGrid(MapInstance& map) {
    mapGridBuild(map.grid, *map.data.canvas, map.data.width, map.data.height);
    map.idle = 0;
}

void dropGrid(MapInstance& map) {
    mapGridDestroy(map.grid);
    map.idle = 0;
}

struct ActorPass {
    MapInstance& map;
};

// Actors are drawn between the tiles behind them and those in front, in placement order.
void drawActors(void* context) {
    MapInstance& map = static_cast<ActorPass*>(context)->map;
    // The draw callback is read once for the whole pass; when the world has none, every record's
    // tag is still checked and nothing is drawn.
    auto draw = worldState().actors.draw;
    for (size_t i = 0; i < map.instances.size(); ++i) {
        ActorInstance& actor = actorAt(map, i);
        if (draw) draw(map, actor);
    }
}

void createTable(lua_State* L, MapInstance& map) {
    // The four keys are taken from the copied data at creation, and the registry reference is kept
    // in map.table.
    lua_createtable(L, 0, 4);
    lua_pushinteger(L, map.data.width);
    lua_setfield(L, -2, "width");
    lua_pushinteger(L, map.data.height);
    lua_setfield(L, -2, "height");
    canvasPushHandle(L, *map.data.canvas);
    lua_setfield(L, -2, "canvas");
    lua_pushstring(L, colorText(map.data.background).c_str());
    lua_setfield(L, -2, "bgColor");
    map.table = takeRef(L);
}

} // namespace

MapInstance* mapInstanceCreate(const GameObject& entry) {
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

void mapInstanceDestroy(MapInstance* map) {
    lua_State* L = luaState();
    // Script handles are made stale first, so no script reaches the map or its canvas once their
    // memory goes.
    staleCachedElement(L, map->handle);
    canvasStaleHandle(L, *map->data.canvas);
    map->table.reset();
    if (map->grid.built) dropGrid(*map);
    for (ActorInstance* instance : map->instances) {
        if (instance->typeTag != CONCRETE_ACTOR) FATAL_BARE();
        releasePlacedActor(L, instance);
    }
    // keepRecord is true because data is a member of the MapInstance and is freed with it by the
    // delete below.
    mapDefinitionDestroy(&map->data, true);
    delete map;
}

void releasePlacedActor(lua_State* L, ActorInstance* instance) {
    actorInstanceDetachPlayers(*instance);
    // Its cameras stay where it was last.
    camerasLoseTarget(L, instance->cameras);
    actorInstanceDestroy(instance);
}

void mapBuildGrid(MapInstance& map) {
    if (!map.grid.built) buildGrid(map);
}

void mapUpdate(MapInstance& map, int32_t activity) {
    if (activity == kMapLookedAt) {
        // Example: with the grid built, each update that is not a look raises idle by one; the
        // 601st in a row makes it 601, above kMapIdleLimit, and drops the grid. Without a grid the
        // count is left alone.
        if (!map.grid.built)
            buildGrid(map);
        else
            map.idle = 0;
    } else if (map.grid.built && ++map.idle > kMapIdleLimit) {
        dropGrid(map);
    }
    // The BodyWorld is refreshed on every update, looked at or not, before any actor moves.
    mapPrepareBodies(map.bodies, map.solidity, map.data, map.instances);
    auto update = worldState().actors.update;
    for (size_t i = 0; i < map.instances.size(); ++i) {
        ActorInstance& actor = actorAt(map, i);
        if (update) update(map, actor);
    }
    // Hits are settled once, after every actor of the map has had its update.
    hitsUpdate(map.instances);
}

void mapDraw(MapInstance& map, int32_t screenId) {
    if (!map.grid.built) mapUpdate(map, kMapLookedAt);
    if (graphicsState().screen.drawable && map.data.background.present)
        fillArea(map.data.background);
    mapViewUpdate(map.grid, screenId);
    ActorPass pass{map};
    mapViewDrawPasses(map.grid, screenId, drawActors, &pass);
}

void mapAnimate(MapInstance& map) {
    canvasAnimate(*map.data.canvas, frameCounter());
}

void mapResize(MapInstance& map, int32_t MapDefinition::*member, int32_t tiles) {
    bool rebuild = map.grid.built;
    // The grid is dropped before the size changes because it was built for the old size, and it is
    // built again only if it existed.
    if (rebuild) dropGrid(map);
    map.data.*member = tiles;
    if (rebuild) buildGrid(map);
}

void pushMapInstance(lua_State* L, MapInstance& map) {
    pushCachedElement(L, map.handle, kMapInstanceType, &map);
}

} // namespace qm
