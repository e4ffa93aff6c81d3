/*
 * Hands each subsystem a reference into one function-local static EngineState, so every accessor
 * reaches the same record. frameInput() and frameCounter() reach past AppState to its input
 * snapshot and frame counter; the counter comes back by value, so callers see a copy that does not
 * follow later frames.
 */
#include "app/engine_state.h"

namespace qm {

EngineState& engine() {
    // Constructed on the first call to any accessor and kept until the process ends.
    static EngineState state;
    return state;
}

AppState& appState() {
    return engine().app;
}
AudioState& audioState() {
    return engine().audio;
}
ContainerState& containerState() {
    return engine().containers;
}
DefinitionState& definitionState() {
    return engine().defs;
}
ErrorState& errorState() {
    return engine().errors;
}
GraphicsState& graphicsState() {
    return engine().gfx;
}
GameLoading& gameLoading() {
    return engine().loading;
}
ScratchBuffers& scratchBuffers() {
    return engine().scratch;
}
ScriptState& scriptState() {
    return engine().script;
}
ViewportPools& viewportPools() {
    return engine().viewports;
}
ActorState& actorState() {
    return engine().actors;
}

CameraHooks& cameraHooks() {
    return engine().cameras;
}

WorldState& worldState() {
    return engine().world;
}

InputSnapshot& frameInput() {
    return engine().app.input;
}
uint32_t frameCounter() {
    return engine().app.frameCounter;
}

} // namespace qm
