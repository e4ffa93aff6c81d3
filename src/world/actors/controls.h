#pragma once
// Controls: button sequences of an ACTOR object that request one of its actions and,
// optionally, a facing, matched against the buttons of the players that control an
// instance (they are read by the players, player.h, which hand them over here).
//
// A sequence is matched step by step, each step one game button that must be freshly
// pressed within kSequenceStepFrames engine frames of the previous step. A press that lacks
// the next step's button starts the sequence over; an update without presses changes
// nothing. A completed sequence keeps its action held for as long as its last button is
// held, and is matched anew only once that button is let go.
//
// The intent an update produces is cleared only while the instance has controllers: an
// instance left without players keeps requesting what its players last asked for.
#include <cstdint>

namespace qm {

struct ActorInstance;

constexpr uint32_t kSequenceStepFrames = 10;

// What the controls make of the pressed and held game buttons (LEFT to SELECT4) of this
// update, once the controllers' buttons are read: adds FORWARD and BACKWARD
// from the facing, clears and fills the intent, and advances every control's sequence
// progress at engine frame `frame`.
void controlsRecognise(ActorInstance& instance, uint32_t pressed, uint32_t held, uint32_t frame);

} // namespace qm
