/*
 * Answers queries about the running game's world and places actor instances into its maps,
 * fetching the game from worldState on each call. The finders return null while no game runs,
 * whereas marking and placing treat that case as fatal.
 */
#include "world/world.h"

#include <algorithm>
#include <cstring>

#include "core/arc2.h"
#include "core/error.h"
#include "core/nvar.h"
#include "script/lua_state.h"
#include "world/actors/actor_handle.h"
#include "world/actors/actor_instance_definition.h"
#include "world/game_instance.h"
#include "world/map_instance.h"
#include "world/world_state.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "E6B2049D1C7F583";

} // namespace

GameInstance* activeGame() {
    return worldState().game;
}

MapInstance* worldFindMap(const char* name) {
    GameInstance* game = activeGame();
    return game ? worldMapNamed(game->world, name) : nullptr;
}

void worldMarkActive(const char* mapName) {
    GameInstance* game = activeGame();
    if (!game) FATAL_BARE();
    gameMarkLookedAt(*game, mapName);
}

ActorInstance* worldFindInstance(uint32_t typeTag, const char* name) {
    GameInstance* game = activeGame();
    // Also null when the game's world has not been built yet.
    if (!game || !game->world) return nullptr;
    for (int32_t i = 0; i < worldMapCount(game->world); ++i) {
        for (ActorInstance* instance : worldMapAt(game->world, i)->instances) {
            if (typeTag != 0 && instance->typeTag != typeTag) continue;
            // This is a linear search over every map, and the first name match in world order
            // wins, so a duplicate name in a later map is never returned.
            if (instance->name == name) return instance;
        }
    }
    return nullptr;
}

void placeActorInstance(ActorInstance& instance, const char* mapName) {
    GameInstance* game = activeGame();
    if (!game || !game->world) FATAL("Tried to place instance without an active game world");
    MapInstance* target = worldFindMap(mapName);
    if (!target) FATAL_BARE();
    instance.placed = true;
    actorInstanceAdopt(luaState(), instance);
    // The move holds the address of the instance's current-map field, so applying it later updates
    // the instance itself.
    PendingMove move{&instance, &instance.currentMap, target};
    // A frame counter of 0 means the game is still launching, so the move applies at once;
    // otherwise it waits in pendingMoves.
    if (game->frameCounter == 0)
        worldApplyMove(game->world, move);
    else
        game->pendingMoves.push_back(move);
}

} // namespace qm
