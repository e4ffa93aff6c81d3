#pragma once
// Actions: what an actor does for a while. Each action of an ACTOR object names its kind,
// the animations it plays, how it changes the actor's motion when it starts, while it runs
// and when it ends, when it may start, how long it lasts and what may cut it short.
//
// Actions are found or created by name while the ACTIONS block is read and numbered when
// the actor is completed; an action's number is its index everywhere else (controls, the
// running slots of an instance, the held bytes of an intent). Completion fills every value
// the definition left out, so that the update never meets an unset field:
//  - the requirement and the interruption condition are always set (a RESPONSE must give
//    its requirement, others default to true; the interruption defaults to false);
//  - the duration is a positive number of updates, kDurationIndefinite or
//    kDurationAnimationLength;
//  - the two interruption flags are 0 or 1;
//  - the animation's elements name the actor's animation sequences by number.
// Motion modifiers are read in full when their line is read: a modifier that could not be
// applied never exists.
#include <cstdint>
#include <string>
#include <vector>

#include "audio/sound_names.h"
#include "defs/condition.h"
#include "defs/named_records.h"
#include "defs/scalars.h"
#include "gfx/animation.h"

namespace qm {

class PropertyPath;

enum ActionType : uint32_t {
    ACTION_UNSET = 0,
    ACTION_MOVEMENT = 1,
    ACTION_ATTACK = 2,
    ACTION_DEFEND = 3,
    ACTION_IDLE = 4,
    ACTION_RESPONSE = 5,
};

constexpr int32_t kDurationIndefinite = -1;
constexpr int32_t kDurationAnimationLength = -2;

enum MotionOperation : uint32_t {
    MOTION_MAX = 1,       // lowers the target to the value
    MOTION_MIN = 2,       // raises the target to the value
    MOTION_CONST = 3,     // sets it
    MOTION_INCREMENT = 4, // adds the value
    MOTION_DECREMENT = 5, // subtracts it
};

// The quantities a set of modifiers may be applied to, as bits.
enum MotionQuantity : uint32_t {
    MOTION_POSITION = 1,
    MOTION_VELOCITY = 2,
    MOTION_ACCELERATION = 4,
    MOTION_ALL = MOTION_POSITION | MOTION_VELOCITY | MOTION_ACCELERATION,
};

struct MotionModifier {
    uint32_t operation = MOTION_CONST; // MotionOperation
    bool horizontal = false;           // x when true, y otherwise
    int32_t value = 0;                 // 1/60 pixel (per update, per update squared)
    Condition condition;               // unset: always applies
};

// The modifiers of one moment of an action, per quantity, each list in reading order.
struct MotionSet {
    std::vector<MotionModifier> position;
    std::vector<MotionModifier> velocity;
    std::vector<MotionModifier> acceleration;
};

struct Action {
    std::string name;
    uint32_t type = ACTION_UNSET;                         // ActionType
    SequenceHandle animation = animationSequenceCreate(); // elements name the actor's animations
    MotionSet init;                                       // applied when the action starts
    MotionSet during;                                     // applied by every motion update
    MotionSet end;                                    // applied when it ends (not when pushed out)
    uint8_t intentional = kUnsetBoolean;              // 1 for MOVEMENT, ATTACK and DEFEND
    Condition requirement;                            // REQUIREMENTS or TRIGGERS: when it may start
    int32_t duration = kUnsetInteger;                 // updates, or one of the kDuration values
    uint8_t interruptibleAtWill = kUnsetBoolean;      // ends once its buttons are let go
    uint8_t interruptibleByResponses = kUnsetBoolean; // a RESPONSE may replace it
    Condition interruption;                           // ends it when it holds
    SoundName sound;                                  // SOUND: plays when it starts
};

// One line of the ACTIONS block, its key at depth: the action named by the next entry is
// found or created in actions and the property below it read.
void readActions(NamedRecords<Action>& actions, PropertyPath& path, uint32_t depth);

// One motion modifier text ("INCREMENT HORIZONTAL VELOCITY BY 30 IF FACING_LEFT") appended
// to the list of its quantity in set.
void readMotionModifier(const char* text, MotionSet& set);

// Completes one action once its actor's animations are done: the essentials present, the
// animation resolved through animationNumber in animations, the unset flags and conditions
// given their defaults.
void actionFinish(Action& action, const void* animations, ElementLookup animationNumber);

} // namespace qm
