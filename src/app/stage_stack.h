#pragma once
// The stack of running stages (menus, the game, free-standing map stages) and the launch
// and close requests scripts make. What a stage kind provides, and the calls a stage makes
// back, are in defs/stage_kind.h, so that world and menu need not see the stack.
//
// Requests are only queued while the stages update and draw; the frame loop carries them
// out after presenting, so the stack never changes under an update or a draw. The caller
// of a request is the stage being updated when it was made (the recorded update depth,
// counted from the top); requests made while requests are carried out count as the top's.
// Requests name stages by the serial each gets when pushed, never by the record's address:
// a stage launched after another closed may be given the same memory, and a request the
// closed one left in the queue must not reach it.
// What a stage does is given by the handler table of its kind; the stack itself only
// knows the flags: opaque (nothing below needs drawing), blocks update (nothing below is
// updated) and blocks input (stages below update without input).
#include <lua.hpp>

#include <cstdint>
#include <vector>

#include "stage/stage_kind.h"

namespace qm {

struct StageState {
    std::vector<StageEntry> stack;       // bottom first
    std::vector<StageRequest> requests;  // queued during the frame, emptied after it
    int32_t updateDepth = 0;             // depth from the top of the stage being updated
    uint64_t lastSerial = 0;             // the serial of the latest push
    bool gameLaunchQueued = false;       // a LaunchGame waits in the queue
    const StageKindHandlers* kinds[4]{}; // by StageKind; null for kinds not built
};

// Start-up: the stack and the queue, each with room for 8 entries.
void stagesCreate();
// Shutdown: frees both (the stack is empty by then).
void stagesDestroy();
bool stagesEmpty();

// Pushes a stage and starts it at once (start-up's MAIN_MENU).
void pushStage(int32_t kind, const char* name);

// The frame's stage work: update from the top down, draw from the topmost opaque stage
// up, carry out the queued requests in order.
void updateStages();
void drawStages();
void runRequests();

// Ends a run whatever its scripts do: closes every stage from the top as a close-all does
// (EXIT triggers, releases), with no results and no RETURN trigger; requests the closing
// stages queue are dropped.
void closeRemainingStages();

// Closes the topmost game stage and the stages above it as a close-self without results
// closes them (EXIT triggers run, the stage below gets no RETURN) and launches the game
// named name in its place (INIT runs). Does nothing without a game stage.
void relaunchGame(const char* name);

// Registers LaunchMenu, LaunchGame, CloseSelf, CloseUntil and CloseAll.
void registerStageFunctions(lua_State* L);

} // namespace qm
