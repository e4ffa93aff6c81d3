#pragma once
// The game stage kind: what the stage stack does with a launched game.
#include "app/stage_stack.h"

namespace qm {

extern const StageKindHandlers kGameStageHandlers;

} // namespace qm
