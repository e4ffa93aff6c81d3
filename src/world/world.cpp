#include "world/world.h"

#include <algorithm>
#include <cstring>

#include "core/arc2.h"
#include "core/error.h"
#include "core/nvar.h"
#include "script/lua_state.h"
#include "world/actor_handle.h"
#include "world/actor_instance_definition.h"
#include "world/game_instance.h"
#include "world/map_instance.h"
#include "world/world_state.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "E6B2049D1C7F583";

void removeFrom(MapInstance& map, ActorInstance* instance) {
    auto found = std::find(map.instances.begin(), map.instances.end(), instance);
    if (found == map.instances.end())
        FATAL("Failed to find %s in %s", instance->name.c_str(), map.data.name.c_str());
    map.instances.erase(found);
}

} // namespace

GameInstance* activeGame() {
    return worldState().game;
}

int32_t worldMapCount(const Arc2* world) {
    return world->count;
}

MapInstance* worldMapAt(const Arc2* world, int32_t index) {
    return static_cast<MapInstance*>(arc2At(world, index, NVar_MAPINSTANCE));
}

MapInstance* worldFindMap(const char* name) {
    GameInstance* game = activeGame();
    if (!game || !game->world) return nullptr;
    return static_cast<MapInstance*>(arc2Get(game->world, name, NVar_MAPINSTANCE));
}

void worldMarkActive(const char* mapName) {
    GameInstance* game = activeGame();
    if (!game) FATAL_BARE();
    int32_t index = arc2IndexOf(game->world, mapName, NVar_MAPINSTANCE);
    if (index == kArc2NoIndex) FATAL_BARE();
    game->activity[static_cast<size_t>(index)] = kMapLookedAt;
}

ActorInstance* worldFindInstance(uint32_t typeTag, const char* name) {
    GameInstance* game = activeGame();
    if (!game || !game->world) return nullptr;
    for (int32_t i = 0; i < worldMapCount(game->world); ++i) {
        for (ActorInstance* instance : worldMapAt(game->world, i)->instances) {
            if (typeTag != 0 && instance->typeTag != typeTag) continue;
            if (instance->name == name) return instance;
        }
    }
    return nullptr;
}

void worldApplyMove(Arc2* world, const PendingMove& move) {
    MapInstance* old = nullptr;
    if (*move.currentMap) {
        old = static_cast<MapInstance*>(arc2Get(world, *move.currentMap, NVar_MAPINSTANCE));
        if (!old) FATAL_BARE();
    }
    if (move.target) {
        move.target->instances.push_back(move.instance);
        *move.currentMap = move.target->data.name.c_str();
    } else {
        *move.currentMap = nullptr;
    }
    if (old) removeFrom(*old, move.instance);
}

void placeActorInstance(ActorInstance& instance, const char* mapName) {
    GameInstance* game = activeGame();
    if (!game || !game->world) FATAL("Tried to place instance without an active game world");
    MapInstance* target = worldFindMap(mapName);
    if (!target) FATAL_BARE();
    instance.placed = true;
    actorInstanceAdopt(luaState(), instance);
    PendingMove move{&instance, &instance.currentMap, target};
    if (game->frameCounter == 0)
        worldApplyMove(game->world, move);
    else
        game->pendingMoves.push_back(move);
}

} // namespace qm
