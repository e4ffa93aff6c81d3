#pragma once
// The game stage kind: what the stage stack does with a launched game.
#include "stage/stage_kind.h"

namespace qm {

extern const StageKindHandlers kGameStageHandlers;

} // namespace qm
