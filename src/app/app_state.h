#pragma once
// The application shell's part of the EngineState: console, frame counting and pacing,
// the input snapshot, and the stage stack with its queued requests.
#include <cstdint>

#include "app/input.h"
#include "app/pads.h"
#include "app/stage_stack.h"

namespace qm {

constexpr int64_t kFramePeriodNs = 16666666;

struct WatchSession;

struct AppState {
    bool consoleAttached = false;         // attached to the parent's console at start
    uint32_t frameCounter = 0;            // incremented after each frame's requests; wraps
    int64_t framePeriod = 0;              // nanoseconds between frame starts
    int64_t frameMark = 0;                // monotonic time at the end of the last frame
    InputSnapshot input;                  // what the stages read this frame
    PadSet pads;                          // the connected gamepads and their numbers
    StageState stages;                    // the stage stack and the queued requests
    void (*dropStorageCache)() = nullptr; // run every 2048th frame once storage exists
    WatchSession* watch = nullptr;        // with --watch: the files followed, else null
};

// The application's part of the engine record (engine_state.cpp).
AppState& appState();

} // namespace qm
