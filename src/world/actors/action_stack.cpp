#include "world/actors/action_stack.h"

#include <algorithm>

#include "core/error.h"
#include "world/actors/actor_definition.h"
#include "world/actors/actor_instance_definition.h"
#include "world/actors/motion.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "AC2D7823F2F2CE3";

const Action& actionAt(const ActorInstance& instance, int32_t index) {
    return instance.parent->actions.at(static_cast<std::size_t>(index));
}

const Action& slotAction(const ActorInstance& instance, int32_t k) {
    return actionAt(instance, instance.actions.slots[k].action);
}

// The frames of the next animation start from the beginning; the played time goes on, as
// it measures the action.
void restartFrames(AnimationState& state) {
    state.index = 0;
    state.elapsed = 0;
    state.position = 0;
}

// One step of both levels: the sprite frame now shown, or -1 when the action's sequence
// does not loop and has run out.
int32_t animationStep(const ActorInstance& instance, const Action& action, ActionSlot& slot,
                      bool loop) {
    const int32_t element = slot.sequence.index;
    const double position = slot.sequence.position;
    int32_t animation = sequenceAdvance(*action.animation, slot.sequence, loop);
    if (animation < 0) return -1;
    // A new element, or the same one again after the sequence looped.
    if (slot.sequence.index != element || slot.sequence.position <= position)
        restartFrames(slot.animation);
    const AnimationSequence& frames =
        *instance.parent->animations.at(static_cast<std::size_t>(animation)).sequence;
    return sequenceAdvance(frames, slot.animation, true);
}

// The first action of the type, in index order, whose requirement holds; -1 when none.
int32_t firstReady(const ActorInstance& instance, uint32_t type) {
    const std::vector<uint32_t>& types = instance.parent->actionTypes;
    for (std::size_t i = 0; i < types.size(); ++i) {
        if (types[i] != type) continue;
        const auto index = static_cast<int32_t>(i);
        if (conditionHolds(actionAt(instance, index).requirement, instance)) return index;
    }
    return -1;
}

enum class SlotOutcome { Kept, Ended, Responded };

// The checks of one running action, ending with its animation step.
SlotOutcome checkSlot(ActorInstance& instance, int32_t j) {
    ActionSlot& slot = instance.actions.slots[j];
    const Action& action = actionAt(instance, slot.action);
    const int32_t duration = action.duration;
    if (duration > 0 && slot.animation.played >= duration) return SlotOutcome::Ended;
    if (conditionHolds(action.interruption, instance)) return SlotOutcome::Ended;
    if (action.interruptibleAtWill && !instance.actions.idle &&
        !instance.intent.held[static_cast<std::size_t>(slot.action)])
        return SlotOutcome::Ended;
    if (!action.interruptibleAtWill && !action.interruptibleByResponses &&
        duration != kDurationAnimationLength)
        return SlotOutcome::Ended;
    if (action.interruptibleByResponses && j == 0) {
        int32_t response = firstReady(instance, ACTION_RESPONSE);
        if (response >= 0) {
            actionsClear(instance);
            actionStart(instance, response);
            return SlotOutcome::Responded;
        }
    }
    int32_t frame = animationStep(instance, action, slot, duration != kDurationAnimationLength);
    if (frame < 0) return SlotOutcome::Ended;
    slot.frame = frame;
    return SlotOutcome::Kept;
}

// An ended slot is replaced by the one above it, which is checked at the same position.
void updateRunning(ActorInstance& instance) {
    int32_t j = 0;
    while (j < instance.actions.count) {
        switch (checkSlot(instance, j)) {
        case SlotOutcome::Kept:
            ++j;
            break;
        case SlotOutcome::Ended:
            actionEnd(instance, j);
            break;
        case SlotOutcome::Responded:
            return;
        }
    }
}

// An action that is not interruptible at will keeps a requested one from starting over it.
void startRequested(ActorInstance& instance) {
    const int32_t requested = instance.intent.action;
    if (requested == kUnsetInteger) return;
    if (!conditionHolds(actionAt(instance, requested).requirement, instance)) return;
    const ActionStack& stack = instance.actions;
    if (!stack.idle && stack.count > 0 && !slotAction(instance, 0).interruptibleAtWill) return;
    actionStart(instance, requested);
}

void startIdle(ActorInstance& instance) {
    if (instance.actions.count != 0) return;
    int32_t idle = firstReady(instance, ACTION_IDLE);
    if (idle < 0) return;
    actionStart(instance, idle);
    instance.actions.idle = true;
}

} // namespace

void actionStart(ActorInstance& instance, int32_t action) {
    ActionStack& stack = instance.actions;
    if (stack.idle) actionsClear(instance);
    const Action& started = actionAt(instance, action);
    motionApply(started.init, MOTION_ALL, instance);
    playNamedSound(started.sound);
    // With every slot taken the oldest falls off the end, without its END modifiers.
    for (int32_t k = std::min(stack.count, kMaxRunningActions - 1); k > 0; --k)
        stack.slots[k] = stack.slots[k - 1];
    ActionSlot& slot = stack.slots[0];
    slot = ActionSlot{};
    slot.action = action;
    slot.frame = animationStep(instance, started, slot, true);
    stack.count = std::min(stack.count + 1, kMaxRunningActions);
}

void actionEnd(ActorInstance& instance, int32_t k) {
    ActionStack& stack = instance.actions;
    if (k < 0 || k >= stack.count) FATAL("Received invalid index");
    motionApply(slotAction(instance, k).end, MOTION_ALL, instance);
    for (int32_t i = k; i + 1 < stack.count; ++i)
        stack.slots[i] = stack.slots[i + 1];
    --stack.count;
    stack.slots[stack.count] = ActionSlot{};
}

void actionsClear(ActorInstance& instance) {
    ActionStack& stack = instance.actions;
    for (int32_t k = stack.count - 1; k >= 0; --k)
        motionApply(slotAction(instance, k).end, MOTION_ALL, instance);
    stack.count = 0;
    stack.idle = false;
    std::fill(std::begin(stack.slots), std::end(stack.slots), ActionSlot{});
}

void actionsUpdate(ActorInstance& instance) {
    updateRunning(instance);
    startRequested(instance);
    startIdle(instance);
    if (instance.intent.direction != 0) instance.facing = instance.intent.direction;
}

} // namespace qm
