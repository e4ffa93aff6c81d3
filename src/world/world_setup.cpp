/*
 * Wires the world module into the rest of the engine. registerWorld installs the per-actor update
 * and draw hooks, the placement hook, and the camera and art lookups. It also registers the value
 * kind that lets the world's Arc2 destroy and name map instances, then the players and the game
 * and map stage kinds.
 */
#include "world/world_setup.h"

#include "core/nvar.h"
#include "defs/definition_state.h"
#include "gfx/window.h"
#include "world/actors/actor_state.h"
#include "world/actors/actors.h"
#include "world/cameras/camera_hooks.h"
#include "world/game_definition.h"
#include "world/game_stage.h"
#include "world/map_instance.h"
#include "world/map_stage.h"
#include "world/player_lua.h"
#include "world/players/player.h"
#include "world/world.h"
#include "world/world_state.h"

namespace qm {
namespace {

void destroyMapValue(void* value) {
    mapInstanceDestroy(static_cast<MapInstance*>(value));
}

const char* mapValueName(const void* value) {
    return static_cast<const MapInstance*>(value)->data.name.c_str();
}

// An actor's update starts with its controllers' buttons.
void updateActor(MapInstance& map, ActorInstance& instance) {
    // Buttons are read first so that the update acts on this frame's controller input.
    controlsReadButtons(instance);
    actorUpdate(instance, &map.bodies);
}

void drawActor(MapInstance&, ActorInstance& instance) {
    actorDraw(instance);
}

CameraTarget* playerTarget(lua_State* L, int index) {
    Player* player = toPlayer(L, index);
    // Null when the value at index is not a player.
    return player ? &player->cameraTarget : nullptr;
}

bool mapExists(const char* name) {
    // This goes through the running game's world, so it is false whenever no game runs.
    return worldFindMap(name) != nullptr;
}

Tileset* gameArt(const char* name) {
    GameDefinition* game = findGameDefinition(name);
    // The art tileset of the game definition with that name, or null when no such definition
    // exists.
    return game ? &game->art : nullptr;
}

} // namespace

void registerWorld() {
    graphicsState().gameArt = gameArt;
    worldState().actors = ActorHooks{updateActor, drawActor};
    actorState().place = placeActorInstance;
    cameraHooks().playerTarget = playerTarget;
    cameraHooks().mapExists = mapExists;
    nvarRegister(NVar_MAPINSTANCE, {destroyMapValue, mapValueName});
    registerPlayers();
    registerStageKind(STAGE_GAME, &kGameStageHandlers);
    registerStageKind(STAGE_MAP, &kMapStageHandlers);
}

} // namespace qm
