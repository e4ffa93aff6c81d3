#include "world/world_setup.h"

#include "core/engine_state.h"
#include "world/actors.h"
#include "world/game_stage.h"
#include "world/instance_groups.h"
#include "world/map_instance.h"
#include "world/map_stage.h"
#include "world/keymap.h"
#include "world/player.h"
#include "world/world.h"

namespace qm {
namespace {

void destroyMapValue(void* value) {
    mapInstanceFree(static_cast<MapInstance*>(value));
}

const char* mapValueName(const void* value) {
    return static_cast<const MapInstance*>(value)->data.name.c_str();
}

} // namespace

void registerWorld() {
    registerObjectHandlers(ABSTRACT_OBJECT, CONCRETE_KEYMAP, &kKeymapObjectHandlers);
    registerObjectHandlers(ABSTRACT_OBJECT, CONCRETE_MAP, &kMapObjectHandlers);
    registerObjectHandlers(ABSTRACT_INSTANCE, CONCRETE_GAME, &kGameInstanceGroupHandlers);
    registerObjectHandlers(ABSTRACT_INSTANCE, CONCRETE_CAMERA, &kCameraInstanceGroupHandlers);
    registerObjectHandlers(ABSTRACT_INSTANCE, CONCRETE_MENU, &kMenuInstanceGroupHandlers);
    engine().defs.placeActor = placeActorInstance;
    registerActorHooks();
    nvarRegister(NVar_MAPINSTANCE, {destroyMapValue, mapValueName});
    registerPlayers();
    registerStageKind(STAGE_GAME, &kGameStageHandlers);
    registerStageKind(STAGE_MAP, &kMapStageHandlers);
}

} // namespace qm
