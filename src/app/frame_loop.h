#pragma once
// One frame of the engine and the loop around it.
#include <cstdint>
#include <vector>

namespace qm {

struct FrameCapture;
struct InputProvider;
struct InputScript;
struct WorldTrace;

// How long one frame took: wall-clock time, and the processor time the engine used in it
// (which time taken by other programs on a shared machine does not inflate).
struct FrameTime {
    int64_t wallNs;
    int64_t cpuNs;
};

// What the automation options change about the loop; default is the player's loop.
struct LoopControl {
    InputProvider* provider = nullptr;            // keyboard/modifier/mouse state
    InputScript* script = nullptr;                // injected events, or null
    uint32_t closeAtFrame = 0;                    // last frame: queues a close-all, then closes
                                                  // whatever is still open; 0 = never
    bool unpaced = false;                         // no sleep between frames
    FrameCapture* capture = nullptr;              // receives each frame before it is presented
    std::vector<FrameTime>* frameTimes = nullptr; // receives each frame's time from the
                                                  // input snapshot through present, or null
    WorldTrace* trace = nullptr;                  // receives what each drawn frame shows, or null
};

// How long to sleep after a frame that ended elapsedNs after the previous frame mark.
// A late frame gets no sleep and no catch-up.
int64_t frameSleepNs(int64_t elapsedNs, int64_t periodNs);

// True on frames whose counter ends in eleven set bits (every 2048th frame).
bool storageCacheDropDue(uint32_t frameCounter);

// Queues a close-all request, as closing the window does.
void queueCloseAll();

void runFrame(const LoopControl& control);
void runLoop(const LoopControl& control);

} // namespace qm
