#pragma once
// The state machine that starts and ends the running actions of an actor instance
// (action_slots.h) once per update.
//
// Invariants:
//  - Starting applies the action's INIT modifiers, ending (and clearing) its END modifiers;
//    an action pushed out by a sixth one ends without them.
//
// An action's animation plays on two levels: the action's own sequence names animations of
// the actor, each element playing its animation for its duration; the animation's frames
// loop inside it and start again when the element changes. The inner level's played time
// is the action's elapsed time.
#include <cstdint>

namespace qm {

struct ActorInstance;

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
