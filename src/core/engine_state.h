#pragma once
// The single record of the running engine. Every subsystem keeps its process-wide state
// in a sub-record here; there is no other global state. Sub-records are declared by the
// module that owns them and are valid from start-up to shutdown.
#include "core/error.h"

namespace qm {

struct EngineState {
    ErrorState errors; // last raise, message buffers, recovery frames, exit hook
};

EngineState& engine();

} // namespace qm
