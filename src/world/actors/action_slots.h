#pragma once
// The running actions an actor instance keeps (its action stack) and what its controls ask
// of them in an update (its intent). The state machine over them is action_stack.h.
//
// Invariants:
//  - count is 0 to kMaxRunningActions; slots [0, count) hold running actions, slot 0 the
//    newest; the slots above count are reset.
//  - idle is set only by the idle rule (an IDLE action started because nothing ran) and
//    cleared whenever the stack is cleared; while it is set, the next started action
//    clears the stack first.
//  - A slot's frame is a frame of the parent's sprite store, chosen by the slot's last
//    animation step.
#include <cstdint>
#include <vector>

#include "defs/scalars.h"
#include "gfx/animation.h"

namespace qm {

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

} // namespace qm
