/*
 * Turns one update's pressed and held buttons of an instance into its action intent by matching
 * the actor's controls. Both button sets first gain FORWARD and BACKWARD from the facing. The
 * intent is then cleared, and each control's progress, kept per instance at the same index as the
 * control, is handled in one of two ways: an unfinished sequence is advanced by the presses, and a
 * completed one keeps its action held through its last step. Of the controls that this update's
 * press completes, the longest supplies the action and direction.
 */
#include "world/actors/controls.h"

#include <algorithm>
#include <cstdio>

#include "core/error.h"
#include "defs/buttons.h"
#include "defs/direction.h"
#include "defs/value_messages.h"
#include "world/actors/actor_definition.h"
#include "world/actors/actor_instance_definition.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "1EA18B301CF364C";

// The buttons that lie ahead of and behind the facing.
struct FacingButtons {
    uint32_t facing;
    uint32_t forward;
    uint32_t backward;
};

constexpr FacingButtons kFacingButtons[] = {
    {DIRECTION_LEFT, BUTTON_LEFT, BUTTON_RIGHT},
    {DIRECTION_RIGHT, BUTTON_RIGHT, BUTTON_LEFT},
    {DIRECTION_UP, BUTTON_UP, BUTTON_DOWN},
    {DIRECTION_DOWN, BUTTON_DOWN, BUTTON_UP},
};

// Only the entry for the current facing adds bits; a facing with no entry leaves the buttons as
// they are. Example: facing LEFT with LEFT pressed gains FORWARD, and with RIGHT pressed it gains
// BACKWARD.
uint32_t withRelativeButtons(uint32_t buttons, uint32_t facing) {
    for (const FacingButtons& entry : kFacingButtons) {
        if (entry.facing != facing) continue;
        if (buttons & entry.forward) buttons |= BUTTON_FORWARD;
        if (buttons & entry.backward) buttons |= BUTTON_BACKWARD;
    }
    return buttons;
}

// A step made of several buttons needs all of them, and extra buttons don't matter. Example: a
// step of LEFT|A with LEFT|A|B down is true.
bool allIn(uint32_t step, uint32_t buttons) {
    return (buttons & step) == step;
}

void clearIntent(ActionIntent& intent) {
    intent.action = kUnsetInteger;
    intent.direction = 0;
    std::fill(intent.held.begin(), intent.held.end(), uint8_t{0});
}

// Advances one unfinished sequence; true when this press completed it.
bool advanceSequence(const Control& control, SequenceProgress& progress, uint32_t pressed,
                     uint32_t frame) {
    // The timeout is checked before presses, so a stale partial sequence resets even in an update
    // without presses. Example: with lastFrame 100, a press at frame 110 still counts, but one at
    // frame 111 gives 11 > 10 and resets.
    if (progress.matched > 0 && frame - progress.lastFrame > kSequenceStepFrames) {
        progress.matched = 0;
        return false;
    }
    if (pressed == 0) return false;
    // matched indexes the next step, and the caller only calls while it is below the size. A press
    // that misses the step resets the sequence, and that same press is not tried again as step
    // one.
    if (!allIn(control.buttons[static_cast<std::size_t>(progress.matched)], pressed)) {
        progress.matched = 0;
        return false;
    }
    ++progress.matched;
    progress.lastFrame = frame;
    // Once matched reaches the size, the progress stays full, so later updates treat the sequence
    // as held instead of advancing it.
    return static_cast<std::size_t>(progress.matched) == control.buttons.size();
}

// A completed sequence holds its action while its last step stays held.
void holdSequence(const Control& control, SequenceProgress& progress, uint32_t held,
                  ActionIntent& intent) {
    // Letting go of the last step resets matched to 0, so the sequence must be matched again from
    // its first step.
    if (allIn(control.buttons.back(), held)) {
        intent.held[static_cast<std::size_t>(control.actionIndex)] = 1;
    } else {
        progress.matched = 0;
    }
}

} // namespace

void controlsRecognise(ActorInstance& instance, uint32_t pressed, uint32_t held, uint32_t frame) {
    const ActorObject& actor = *instance.parent;
    pressed = withRelativeButtons(pressed, instance.facing);
    held = withRelativeButtons(held, instance.facing);
    ActionIntent& intent = instance.intent;
    clearIntent(intent);
    const Control* best = nullptr;
    for (std::size_t j = 0; j < actor.controls.count(); ++j) {
        const Control& control = actor.controls.at(j);
        SequenceProgress& progress = instance.progress[j];
        if (static_cast<std::size_t>(progress.matched) < control.buttons.size()) {
            // Equal lengths keep the control tried first.
            if (advanceSequence(control, progress, pressed, frame) &&
                (!best || control.buttons.size() > best->buttons.size()))
                best = &control;
        } else {
            // A completed sequence is never advanced, so a single press cannot complete it a
            // second time while it is still held.
            holdSequence(control, progress, held, intent);
        }
    }
    // Only sequences completed by this update's press set the action; sequences that are merely
    // held only set flags in held.
    if (best) {
        intent.action = best->actionIndex;
        intent.direction = best->direction;
    }
}

} // namespace qm
