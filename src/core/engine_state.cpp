/*
 * Returns the one EngineState, a function-local static built on first call.
 */
#include "core/engine_state.h"

namespace qm {

EngineState& engine() {
    static EngineState state;
    return state;
}

} // namespace qm
