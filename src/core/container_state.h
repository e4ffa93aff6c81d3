#pragma once
// The containers' share of the EngineState: the drawing side's slot pools and the NVar
// handlers that modules outside the core register at start-up.
#include "core/drawing_pools.h"
#include "core/nvar.h"

namespace qm {

struct ContainerState {
    DrawingPools drawing;                         // created and destroyed by start-up/shutdown
    NVarHandlers registered[kNVarTagCount + 1]{}; // by tag; only non-built-in tags are used
};

// The containers' part of the engine record.
ContainerState& containerState();

} // namespace qm
