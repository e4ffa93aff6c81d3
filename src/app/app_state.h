#pragma once
// The application shell's part of the EngineState: console, frame counting and pacing,
// the input snapshot, and the queue of stage requests carried out after each frame.
#include <cstdint>
#include <vector>

#include "app/input.h"

namespace qm {

constexpr int64_t kFramePeriodNs = 16666666;

enum StageCloseMode : int32_t {
    CLOSE_SELF = 1,
    CLOSE_UNTIL = 2,
    CLOSE_ALL = 3,
};

// A launch or close asked for during a frame; carried out after the frame is presented,
// so the stages never change while they are updated or drawn.
struct StageRequest {
    int32_t type = 1;            // 0 launch, 1 close
    int32_t mode = CLOSE_ALL;    // close mode
};

struct AppState {
    bool consoleAttached = false;      // attached to the parent's console at start
    uint32_t frameCounter = 0;         // incremented after each frame's requests; wraps
    int64_t framePeriod = 0;           // nanoseconds between frame starts
    int64_t frameMark = 0;             // monotonic time at the end of the last frame
    InputSnapshot input;               // what the stages read this frame
    std::vector<StageRequest> requests; // queued during the frame, emptied after it
    bool running = false;              // false once every stage has closed
    bool shuttingDown = false;         // set just before the Lua state is closed
    void (*dropStorageCache)() = nullptr; // run every 2048th frame once storage exists
};

} // namespace qm
