#pragma once
// Map stages: a map shown on its own, above whatever runs, started by a script's
// LaunchStage with a MAP object's element or a table of MAP properties.
//
// LaunchStage builds the whole stage at once (map state, map instance, a camera of
// DEFAULT_CAMERA, a full-window viewport, the backing table {camera, map, name}) and hands
// its "stage" element to the launch request, so that a bad table fails in the calling
// script. The stage is updated with the map always looked at; ESCAPE closes it. Its "name"
// is what CloseUntil looks for, and scripts may rename it through the element.
#include <lua.hpp>

#include "stage/stage_kind.h"

namespace qm {

struct ElementType;

extern const ElementType kStageType;
extern const StageKindHandlers kMapStageHandlers;

// Registers LaunchStage (a registrar of the stage-level functions).
void registerLaunchStage(lua_State* L);

} // namespace qm
