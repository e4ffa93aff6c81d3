#pragma once
// The single record of the running engine. Every subsystem keeps its process-wide state
// in a sub-record here; there is no other global state. Sub-records are declared by the
// module that owns them and are valid from start-up to shutdown.
#include "app/app_state.h"
#include "core/error.h"
#include "core/text_buffer.h"

namespace qm {

struct EngineState {
    AppState app;           // frame loop, input snapshot, stage requests
    ErrorState errors;      // last raise, message buffers, recovery frames, exit hook
    ScratchBuffers scratch; // ScratchText and ScratchFormat, start-up to shutdown
};

EngineState& engine();

} // namespace qm
