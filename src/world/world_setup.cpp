#include "world/world_setup.h"

#include "core/nvar.h"
#include "defs/definition_state.h"
#include "gfx/window.h"
#include "world/actors.h"
#include "world/game_definition.h"
#include "world/game_stage.h"
#include "world/map_instance.h"
#include "world/map_stage.h"
#include "world/player.h"

namespace qm {
namespace {

void destroyMapValue(void* value) {
    mapInstanceDestroy(static_cast<MapInstance*>(value));
}

const char* mapValueName(const void* value) {
    return static_cast<const MapInstance*>(value)->data.name.c_str();
}

Tileset* gameArt(const char* name) {
    GameDefinition* game = findGameDefinition(name);
    return game ? &game->art : nullptr;
}

} // namespace

void registerWorld() {
    graphicsState().gameArt = gameArt;
    registerActorHooks();
    nvarRegister(NVar_MAPINSTANCE, {destroyMapValue, mapValueName});
    registerPlayers();
    registerStageKind(STAGE_GAME, &kGameStageHandlers);
    registerStageKind(STAGE_MAP, &kMapStageHandlers);
}

} // namespace qm
