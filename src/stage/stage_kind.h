#pragma once
// What a stage kind gives the stage stack, and what a running stage may ask of it.
//
// The stack itself (app/stage_stack.h) lives with the frame loop at the top; the kinds
// that run on it (the menu, the game, map stages) sit below and see only this: the entry
// the stack keeps for a stage, the handler table a kind registers, the queue calls of
// launch and close requests, and the frame's input snapshot and number. Requests are only
// queued while the stages update and draw; the frame loop carries them out after
// presenting, so the stack never changes under an update or a draw.
#include <cstdint>
#include <string>

#include "script/registry_ref.h"
#include "stage/input_snapshot.h"

namespace qm {

enum StageKind : int32_t {
    STAGE_MENU = 1,
    STAGE_GAME = 2,
    STAGE_MAP = 3,
};

struct StageEntry {
    int32_t kind = 0;
    uint64_t serial = 0;      // given at the push and never given again in a run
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
    int argument = kEmptyRefId; // launch: "0020" reference of the args, or none
    int32_t mode = CLOSE_ALL;   // close: the mode
    uint64_t caller = 0;        // close: serial of the stage that asked (0: none)
    uint64_t target = 0;        // close until: serial of the stage that stays
    int results = kEmptyRefId;  // close: "0020" reference of the results table, or none
};

// What a stage kind does. Every kind that can be on the stack provides all of these.
struct StageKindHandlers {
    // Carries out a launch: finds the object by name and creates the stage's record; a
    // name that names nothing is fatal. Sets the entry's object and flags.
    void (*create)(StageEntry& entry, const StageRequest& request);
    // After the push: stores the args (a "0020" reference or kEmptyRefId) and runs INIT.
    void (*start)(StageEntry& entry, int argument);
    void (*update)(StageEntry& entry);
    void (*draw)(StageEntry& entry);
    // Runs EXIT and releases the stage's record.
    void (*close)(StageEntry& entry);
    // The stage became the top again: stores the results (a "0020" reference or
    // kEmptyRefId) and runs RETURN.
    void (*resume)(StageEntry& entry, int results);
    // Registry id of the stage's backing table (for names), or kEmptyRefId.
    int (*backingTable)(const StageEntry& entry);
};

void registerStageKind(StageKind kind, const StageKindHandlers* handlers);

// Queues a launch of the named stage (argument: "0020" reference or kEmptyRefId).
void queueLaunch(int32_t kind, const char* name, int argument);
// Queues a close-self or close-all made by the stage at the current update depth.
void queueClose(int32_t mode, int results);

// Moves the handed-over table of handOverRef ("0020", or kEmptyRefId) into the backing
// table of backingRef under key ("args" when a stage starts, "results" when it resumes).
void storeHandedOverTable(int backingRef, const char* key, int handOverRef);

// The object of the stage at depth from the top (0: the top) and its kind; null past the
// bottom.
void* stageObjectFromTop(int32_t depth, int32_t* kind);
// Writes a stage's flags into every stack entry whose object it is.
void setStageFlags(const void* object, bool opaque, bool blocksUpdate, bool blocksInput);

// The input snapshot of this frame: stages read it and consume what they act on.
InputSnapshot& frameInput();
// The frame counter: incremented after each frame's requests; wraps.
uint32_t frameCounter();

} // namespace qm
