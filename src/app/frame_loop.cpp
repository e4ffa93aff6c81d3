/*
 * Runs one frame in a fixed order: scripted input, input snapshot, stage update, window changes,
 * drawing, optional trace and capture, present, then queued requests, watch checks and pacing.
 * runLoop repeats runFrame until no stage is left. AppState's frame counter advances once per
 * frame, after the requests run. frameMark carries one frame's end time into the next frame's
 * sleep.
 */
#include "app/frame_loop.h"

#include <ctime>

#include "app/app_state.h"
#include "app/input_provider.h"
#include "app/input_script.h"
#include "app/watch.h"
#include "gfx/screen.h"
#include "gfx/screenshot.h"
#include "gfx/window.h"
#include "platform/platform.h"
#include "world/world_trace.h"

namespace qm {

// With a 16 ms period, a frame that took 10 ms sleeps 6 ms; one that took 20 ms sleeps 0, and the
// extra 4 ms is not made up later.
int64_t frameSleepNs(int64_t elapsedNs, int64_t periodNs) {
    return elapsedNs < periodNs ? periodNs - elapsedNs : 0;
}

bool storageCacheDropDue(uint32_t frameCounter) {
    // 2047 masks the low eleven bits, so this is true at counter values 2047, 4095, 6143 and so
    // on.
    return (frameCounter & 2047u) == 2047u;
}

void queueCloseAll() {
    queueClose(CLOSE_ALL, kEmptyRefId);
}

void runFrame(const LoopControl& control) {
    AppState& app = appState();
    // Frames are numbered from 1 for automation; the counter starts at 0.
    uint32_t frameNumber = app.frameCounter + 1;
    if (control.script) inputScriptPush(*control.script, frameNumber);
    // Both clocks are read only when frame times are collected.
    const int64_t start = control.frameTimes ? platform::monotonicNanoseconds() : 0;
    const std::clock_t startCpu = control.frameTimes ? std::clock() : 0;
    inputTakeSnapshot(app.input, app.pads, *control.provider, queueCloseAll);
    bool lastFrame = control.closeAtFrame != 0 && frameNumber == control.closeAtFrame;
    if (lastFrame) queueCloseAll();
    updateStages();
    applyWindowChanges();
    beginDrawFrame();
    SDL_RenderClear(graphicsState().renderer);
    drawStages();
    if (control.trace) traceWorldFrame(*control.trace, frameNumber);
    if (control.capture) captureFrame(*control.capture);
    presentFrame(graphicsState().renderer, graphicsState().pacer);
    if (control.frameTimes) {
        const int64_t cpuNs =
            static_cast<int64_t>(std::clock() - startCpu) * (1000000000 / CLOCKS_PER_SEC);
        control.frameTimes->push_back({platform::monotonicNanoseconds() - start, cpuNs});
    }
    app.stages.updateDepth = 0;
    runRequests();
    // A script may answer the close-all (an EXIT that launches again); the automation
    // contract is still that the run ends after this frame.
    if (lastFrame) closeRemainingStages();
    if (app.watch && !lastFrame) watchAfterFrame(*app.watch);
    // Checked against the counter before it is incremented, and skipped when no drop callback is
    // set.
    if (storageCacheDropDue(app.frameCounter) && app.dropStorageCache) app.dropStorageCache();
    ++app.frameCounter;
    if (!control.unpaced) {
        // Measured from the previous frame's mark, so the whole frame counts, requests and watch
        // checks included.
        int64_t elapsed = platform::monotonicNanoseconds() - app.frameMark;
        platform::sleepNanoseconds(frameSleepNs(elapsed, app.framePeriod));
    }
    app.frameMark = platform::monotonicNanoseconds();
}

void runLoop(const LoopControl& control) {
    AppState& app = appState();
    // The period is set once, before the first frame.
    app.framePeriod = kFramePeriodNs;
    while (!stagesEmpty())
        runFrame(control);
}

} // namespace qm
