#pragma once
// The running actions of an actor instance and the state machine that starts and ends
// them once per update.
//
// Invariants:
//  - count is 0 to kMaxRunningActions; slots [0, count) hold running actions, slot 0 the
//    newest; the slots above count are reset.
//  - idle is set only by the idle rule (an IDLE action started because nothing ran) and
//    cleared whenever the stack is cleared; while it is set, the next started action
//    clears the stack first.
//  - Starting applies the action's INIT modifiers, ending (and clearing) its END modifiers;
//    an action pushed out by a sixth one ends without them.
//  - A slot's frame is a frame of the parent's sprite store, chosen by the slot's last
//    animation step.
//
// An action's animation plays on two levels: the action's own sequence names animations of
// the actor, each element playing its animation for its duration; the animation's frames
// loop inside it and start again when the element changes. The inner level's played time
// is the action's elapsed time.
#include <cstdint>
#include <vector>

#include "defs/scalars.h"
#include "gfx/animation.h"

namespace qm {

struct ActorInstance;

constexpr int32_t kMaxRunningActions = 5;

struct ActionSlot {
    int32_t action = kUnsetInteger; // index in the parent's actions
    int32_t frame = 0;              // sprite frame shown
    AnimationState sequence;        // position in the action's sequence of animations
    AnimationState animation;       // position in the current animation's frames
};

struct ActionStack {
    bool idle = false;                    // the running action was started by the idle rule
    int32_t count = 0;                    // running actions
    ActionSlot slots[kMaxRunningActions]; // slot 0 the newest
};

// What the controls ask of the action state machine in this update.
struct ActionIntent {
    int32_t action = kUnsetInteger; // requested action index, or kUnsetInteger for none
    uint32_t direction = 0;         // requested facing, 0 for none
    std::vector<uint8_t> held;      // per action: 1 while a control keeps it held
};

// Starts the action (an index of the parent's actions) in slot 0.
void actionStart(ActorInstance& instance, int32_t action);
// Ends the action in slot k ("Received invalid index" when k is not running).
void actionEnd(ActorInstance& instance, int32_t k);
// Ends every running action, oldest first, and clears the idle flag.
void actionsClear(ActorInstance& instance);
// One update of the state machine: the running actions, the requested action, the idle
// action and the facing.
void actionsUpdate(ActorInstance& instance);

} // namespace qm
