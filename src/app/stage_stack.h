#pragma once
// The stack of running stages (menus, the game, free-standing map stages) and the launch
// and close requests scripts make.
//
// Requests are only queued while the stages update and draw; the frame loop carries them
// out after presenting, so the stack never changes under an update or a draw. The caller
// of a request is the stage being updated when it was made (the recorded update depth,
// counted from the top); requests made while requests are carried out count as the top's.
// What a stage does is given by the handler table of its kind; the stack itself only
// knows the flags: opaque (nothing below needs drawing), blocks update (nothing below is
// updated) and blocks input (stages below update without input).
#include <lua.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

enum StageKind : int32_t {
    STAGE_MENU = 1,
    STAGE_GAME = 2,
    STAGE_MAP = 3,
};

struct StageEntry {
    int32_t kind = 0;
    void* object = nullptr;   // the menu instance, the game instance or the map stage
    bool opaque = true;       // covers the whole window
    bool blocksUpdate = true; // stages below are not updated
    bool blocksInput = true;  // stages below are updated without input
};

enum StageRequestType : int32_t {
    REQUEST_LAUNCH = 0,
    REQUEST_CLOSE = 1,
};

enum StageCloseMode : int32_t {
    CLOSE_SELF = 1,
    CLOSE_UNTIL = 2,
    CLOSE_ALL = 3,
};

struct StageRequest {
    int32_t type = REQUEST_CLOSE;
    int32_t kind = 0;           // launch: the stage kind
    std::string name;           // launch: the object's name (none for a map stage)
    int argument = -2;          // launch: "0020" reference of the args, -2 for none
    int32_t mode = CLOSE_ALL;   // close: the mode
    void* caller = nullptr;     // close: the object of the stage that asked
    void* target = nullptr;     // close until: the object of the stage that stays
    int results = -2;           // close: "0020" reference of the results table, or -2
};

// What a stage kind does. Every kind that can be on the stack provides all of these.
struct StageKindHandlers {
    // Carries out a launch: finds the object by name and creates the stage's record; a
    // name that names nothing is fatal. Sets the entry's object and flags.
    void (*create)(StageEntry& entry, const StageRequest& request);
    // After the push: stores the args (a "0020" reference or -2) and runs INIT.
    void (*start)(StageEntry& entry, int argument);
    void (*update)(StageEntry& entry);
    void (*draw)(StageEntry& entry);
    // Runs EXIT and releases the stage's record.
    void (*close)(StageEntry& entry);
    // The stage became the top again: stores the results (a "0020" reference or -2) and
    // runs RETURN.
    void (*resume)(StageEntry& entry, int results);
    // Registry reference of the stage's backing table (for names), or -2.
    int (*backingTable)(const StageEntry& entry);
};

struct StageState {
    std::vector<StageEntry> stack;      // bottom first
    std::vector<StageRequest> requests; // queued during the frame, emptied after it
    int32_t updateDepth = 0;            // depth from the top of the stage being updated
    bool gameLaunchQueued = false;      // a LaunchGame waits in the queue
    const StageKindHandlers* kinds[4]{}; // by StageKind; null for kinds not built
};

void registerStageKind(StageKind kind, const StageKindHandlers* handlers);

// Start-up: the stack and the queue, each with room for 8 entries.
void stagesCreate();
// Shutdown: frees both (the stack is empty by then).
void stagesDestroy();
bool stagesEmpty();

// Queues a launch of the named stage (argument: "0020" reference or -2).
void queueLaunch(int32_t kind, const char* name, int argument);
// Queues a close made by the stage at the current update depth.
void queueClose(int32_t mode, void* target, int results);

// Pushes a stage and starts it at once (start-up's MAIN_MENU).
void pushStage(int32_t kind, const char* name);

// Frame steps: update from the top down, draw from the topmost opaque stage up, carry out
// the queued requests in order.
void updateStages();
void drawStages();
void runRequests();

// Ends a run whatever its scripts do: closes every stage from the top as a close-all does
// (EXIT triggers, releases), with no results and no RETURN trigger; requests the closing
// stages queue are dropped.
void closeRemainingStages();

// Moves the handed-over table of handOverRef ("0020", or -2 for none) into the backing
// table of backingRef under key ("args" when a stage starts, "results" when it resumes).
void storeHandedOverTable(int backingRef, const char* key, int handOverRef);

// The object of the stage at the current update depth (null with an empty stack).
void* callerObject();

// Registers LaunchMenu, LaunchGame, CloseSelf, CloseUntil and CloseAll.
void registerStageFunctions(lua_State* L);

} // namespace qm
