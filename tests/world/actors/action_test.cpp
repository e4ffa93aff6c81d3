// The ACTIONS and CONTROLS of ACTOR objects: what is read, what completion fills in, and
// the messages of their faults with their report contexts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "defs/buttons.h"
#include "defs/direction.h"
#include "world/actor_fixture.h"
#include "world/actors/action.h"

namespace qm::test {
namespace {

// Adds nothing to ActorTest, so every test below runs on its setup and helpers unchanged.
class ActionDefinitionTest : public ActorTest {};

constexpr const char* kSprites = "    SPRITES:\n        S: red.png\n"
                                 "    ANIMATION_SEQUENCES:\n        STAND:\n            S: REPEAT\n"
                                 "        WALK:\n            S: 10\n";

// One action with every key written out, each checked where it is stored; the flags that are not
// written come from the type, as the completion test below shows.
TEST_F(ActionDefinitionTest, EveryKeyOfAnActionIsStored) {
    ActorObject& actor =
        readActor(std::string(kSprites) +
                  "    ACTIONS:\n"
                  "        RUN:\n"
                  "            TYPE: MOVEMENT\n"
                  "            ANIMATION:\n"
                  "                WALK: 20\n"
                  "                STAND: REPEAT\n"
                  "            MOTION:\n"
                  "                INIT: INCREMENT HORIZONTAL SPEED BY 30\n"
                  "                INIT: CONST VERTICAL ACCELERATION 2\n"
                  "                DURING: MAX HORIZONTAL VELOCITY 300 IF NOT MIDAIR\n"
                  "                END: DECREMENT VERTICAL POSITION 7\n"
                  "            REQUIREMENTS: FACING_LEFT OR FACING_RIGHT\n"
                  "            DURATION: 45\n"
                  "            INTERRUPTION:\n"
                  "                INTERRUPTIBLE_AT_WILL: NO\n"
                  "                INTERRUPTIBLE_BY_RESPONSES: YES\n"
                  "                CONDITION: JUST_DIED\n");
    ASSERT_EQ(actor.actions.count(), 1u);
    const Action& run = actor.actions.at(0);
    EXPECT_EQ(run.type, ACTION_MOVEMENT);
    // No line in the text sets this flag: a MOVEMENT action is intentional by its type.
    EXPECT_EQ(run.intentional, 1);
    // The animation's elements are the actor's animations, by number.
    ASSERT_EQ(run.animation->elements.size(), 2u);
    EXPECT_EQ(run.animation->elements[0].value, actor.animations.indexOf("WALK"));
    EXPECT_EQ(run.animation->elements[0].duration, 20);
    EXPECT_EQ(run.animation->elements[1].value, actor.animations.indexOf("STAND"));
    // The last element is REPEAT, so the total is kRepeatDuration rather than a sum of element
    // durations.
    EXPECT_EQ(run.animation->total, kRepeatDuration);
    // Repeated INIT lines add modifiers, each to the list of its quantity.
    ASSERT_EQ(run.init.velocity.size(), 1u);
    // SPEED lands in the velocity list, and the BY before the value is accepted after INCREMENT.
    EXPECT_EQ(run.init.velocity[0].operation, MOTION_INCREMENT);
    EXPECT_TRUE(run.init.velocity[0].horizontal);
    EXPECT_EQ(run.init.velocity[0].value, 30);
    ASSERT_EQ(run.init.acceleration.size(), 1u);
    // The operation word comes first in the text and the axis second; VERTICAL reads as horizontal
    // false.
    EXPECT_FALSE(run.init.acceleration[0].horizontal);
    EXPECT_EQ(run.init.acceleration[0].operation, MOTION_CONST);
    ASSERT_EQ(run.during.velocity.size(), 1u);
    EXPECT_EQ(run.during.velocity[0].operation, MOTION_MAX);
    // The NOT makes IF NOT MIDAIR an expression, while a lone state such as JUST_DIED under
    // INTERRUPTION stays CONDITION_STATE.
    EXPECT_EQ(run.during.velocity[0].condition.kind, CONDITION_EXPRESSION);
    ASSERT_EQ(run.end.position.size(), 1u);
    EXPECT_EQ(run.end.position[0].operation, MOTION_DECREMENT);
    EXPECT_EQ(run.end.position[0].value, 7);
    // OR joins two facings into one expression.
    EXPECT_EQ(run.requirement.kind, CONDITION_EXPRESSION);
    EXPECT_EQ(run.duration, 45);
    EXPECT_EQ(run.interruptibleAtWill, 0);
    EXPECT_EQ(run.interruptibleByResponses, 1);
    EXPECT_EQ(run.interruption.kind, CONDITION_STATE);
    // actionTypes runs parallel to actions, holding one type per action number.
    EXPECT_EQ(actor.actionTypes, std::vector<uint32_t>{ACTION_MOVEMENT});
}

// What completion should leave in an action whose text gives only TYPE, ANIMATION and TRIGGERS.
struct DefaultCase {
    const char* type;
    uint8_t intentional;
    uint8_t interruptible; // both interruption flags
};

TEST_F(ActionDefinitionTest, CompletionFillsWhatTheTypeImplies) {
    // Of the five types, only IDLE and RESPONSE are not intentional, and only RESPONSE is
    // interruptible neither at will nor by responses.
    const DefaultCase cases[] = {
        {"MOVEMENT", 1, 1}, {"ATTACK", 1, 1}, {"DEFEND", 1, 1}, {"IDLE", 0, 1}, {"RESPONSE", 0, 0},
    };
    for (const DefaultCase& c : cases) {
        SCOPED_TRACE(c.type);
        // TRIGGERS is written for every type because a RESPONSE without triggers is a fault; it
        // fills the same requirement slot that REQUIREMENTS fills.
        ActorObject& actor = readActor(std::string(kSprites) +
                                       "    ACTIONS:\n        X:\n"
                                       "            TYPE: " +
                                       c.type +
                                       "\n"
                                       "            ANIMATION:\n                STAND: 1\n"
                                       "            TRIGGERS: NOT ON_GROUND\n");
        const Action& x = actor.actions.at(0);
        EXPECT_EQ(x.intentional, c.intentional);
        // No DURATION line gives kDurationIndefinite.
        EXPECT_EQ(x.duration, kDurationIndefinite);
        EXPECT_EQ(x.interruptibleAtWill, c.interruptible);
        EXPECT_EQ(x.interruptibleByResponses, c.interruptible);
        // No interruption condition: never interrupted by one.
        EXPECT_EQ(x.interruption.kind, CONDITION_CONSTANT);
        EXPECT_EQ(x.interruption.value, 0u);
    }
    // Without a requirement an action may always start.
    ActorObject& actor =
        readActor(std::string(kSprites) + "    ACTIONS:\n        X:\n"
                                          "            TYPE: IDLE\n"
                                          "            ANIMATION:\n                STAND: 1\n"
                                          "            DURATION: ANIMATION_LENGTH\n");
    EXPECT_EQ(actor.actions.at(0).requirement.kind, CONDITION_CONSTANT);
    EXPECT_EQ(actor.actions.at(0).requirement.value, 1u);
    // The word ANIMATION_LENGTH is accepted in DURATION in place of an integer.
    EXPECT_EQ(actor.actions.at(0).duration, kDurationAnimationLength);
}

// Two actions and two controls; each control must point at its action by number once reading is
// done.
TEST_F(ActionDefinitionTest, ControlsResolveTheirActionsByName) {
    ActorObject& actor = readActor(
        std::string(kSprites) + "    ACTIONS:\n"
                                "        RUN:\n            TYPE: MOVEMENT\n"
                                "            ANIMATION:\n                WALK: 1\n"
                                "        HOP:\n            TYPE: ATTACK\n"
                                "            ANIMATION:\n                WALK: 1\n"
                                "    CONTROLS:\n"
                                "        DASH:\n            INPUT: DOWN > FORWARD > GB_A\n"
                                "            ACTION: RUN\n            SET_DIRECTION: LEFT\n"
                                "        JUMP:\n            INPUT: B\n            ACTION: HOP\n");
    // Controls are looked up by name, like actions.
    const Control& dash = *actor.controls.find("DASH");
    EXPECT_EQ(dash.actionIndex, actor.actions.indexOf("RUN"));
    // SET_DIRECTION LEFT is stored as DIRECTION_LEFT.
    EXPECT_EQ(dash.direction, DIRECTION_LEFT);
    // Steps keep their written order. FORWARD stays the relative BUTTON_FORWARD, because the side
    // it means depends on the facing at run time. GB_A reads as BUTTON_A.
    EXPECT_EQ(dash.buttons, (std::vector<uint32_t>{BUTTON_DOWN, BUTTON_FORWARD, BUTTON_A}));
    EXPECT_EQ(actor.controls.find("JUMP")->actionIndex, actor.actions.indexOf("HOP"));
    // HOP's ATTACK type sits in actionTypes at HOP's own action number.
    EXPECT_EQ(actor.actionTypes[static_cast<std::size_t>(actor.actions.indexOf("HOP"))],
              ACTION_ATTACK);
}

// One modifier text and where its single modifier should end up.
struct ModifierCase {
    const char* text;
    uint32_t quantity; // the list it joins
    uint32_t operation;
    bool horizontal;
    int32_t value;
    uint32_t condition; // its kind
};

// Each text is read on its own, outside any action, straight into a MotionSet.
TEST_F(ActionDefinitionTest, ModifierTextsReadTokenByToken) {
    // Leaving out the operation word reads as CONST, and SPEED counts as VELOCITY. Extra spaces
    // between tokens are ignored. No IF leaves CONDITION_UNSET, IF TRUE gives CONDITION_CONSTANT
    // and a lone facing gives CONDITION_FACING.
    const ModifierCase cases[] = {
        {"HORIZONTAL VELOCITY 5", MOTION_VELOCITY, MOTION_CONST, true, 5, CONDITION_UNSET},
        {"CONST VERTICAL SPEED -5", MOTION_VELOCITY, MOTION_CONST, false, -5, CONDITION_UNSET},
        {"MAX VERTICAL VELOCITY 600", MOTION_VELOCITY, MOTION_MAX, false, 600, CONDITION_UNSET},
        {"MIN HORIZONTAL ACCELERATION 3", MOTION_ACCELERATION, MOTION_MIN, true, 3,
         CONDITION_UNSET},
        {"INCREMENT HORIZONTAL POSITION BY 60", MOTION_POSITION, MOTION_INCREMENT, true, 60,
         CONDITION_UNSET},
        {"DECREMENT VERTICAL POSITION 2", MOTION_POSITION, MOTION_DECREMENT, false, 2,
         CONDITION_UNSET},
        {"INCREMENT VERTICAL VELOCITY 1 IF FACING_UP", MOTION_VELOCITY, MOTION_INCREMENT, false, 1,
         CONDITION_FACING},
        {"  CONST   HORIZONTAL VELOCITY  4  IF  TRUE  ", MOTION_VELOCITY, MOTION_CONST, true, 4,
         CONDITION_CONSTANT},
    };
    for (const ModifierCase& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh set for each text, so the count below sees only this text's modifier.
        MotionSet set;
        readMotionModifier(c.text, set);
        // Picks the list that the case names; any quantity other than position or velocity falls
        // to acceleration.
        const std::vector<MotionModifier>& list = c.quantity == MOTION_POSITION ? set.position
                                                  : c.quantity == MOTION_VELOCITY
                                                      ? set.velocity
                                                      : set.acceleration;
        // Exactly one modifier across all three lists, so none was also put into a second list.
        ASSERT_EQ(set.position.size() + set.velocity.size() + set.acceleration.size(), 1u);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].operation, c.operation);
        EXPECT_EQ(list[0].horizontal, c.horizontal);
        EXPECT_EQ(list[0].value, c.value);
        EXPECT_EQ(list[0].condition.kind, c.condition);
    }
}

// A fault's description, the text that causes it, and the full report expected for it.
struct FaultCase {
    const char* rule;
    std::string lines; // ACTIONS and CONTROLS lines after the sprites (which end at line 9)
    std::string message;
};

// An action RUN that reads cleanly, for the control faults.
constexpr const char* kRun = "    ACTIONS:\n        RUN:\n            TYPE: MOVEMENT\n"
                             "            ANIMATION:\n                WALK: 1\n";

TEST_F(ActionDefinitionTest, FaultsNameTheActionOrControlThatHasThem) {
    // Held as a std::string so that + appends each case's fault lines to it.
    const std::string run = kRun;
    const FaultCase cases[] = {
        {"an unknown action key", "    ACTIONS:\n        RUN:\n            SPEED: 3\n",
         "t.txt,12: HERO: Failed to interpret SPEED\n"},
        {"an unknown MOTION key",
         "    ACTIONS:\n        RUN:\n            MOTION:\n"
         "                START: CONST HORIZONTAL VELOCITY 1\n",
         "t.txt,13: HERO: Failed to interpret START\n"},
        {"an unknown INTERRUPTION key",
         "    ACTIONS:\n        RUN:\n            INTERRUPTION:\n                NEVER: YES\n",
         "t.txt,13: HERO: Failed to interpret NEVER\n"},
        {"an unknown type", "    ACTIONS:\n        RUN:\n            TYPE: DANCE\n",
         "t.txt,12: HERO: Failed to interpret DANCE as action type\n"},
        {"a second TYPE", run + "            TYPE: IDLE\n",
         "t.txt,15: HERO: Overwriting existing value\n"},
        {"a second DURATION", run + "            DURATION: 3\n            DURATION: 4\n",
         "t.txt,16: HERO: Overwriting existing value\n"},
        {"a DURATION of 0", run + "            DURATION: 0\n",
         "t.txt,15: HERO: Duration not positive\n"},
        {"a DURATION that is no number", run + "            DURATION: LONG\n",
         "t.txt,15: HERO: Failed to interpret LONG as an integer\n"},
        {"a TYPE without value", "    ACTIONS:\n        RUN:\n            TYPE\n",
         "t.txt,12: HERO: Missing property\n"},
        {"a second requirement",
         run + "            REQUIREMENTS: TRUE\n            TRIGGERS: TRUE\n",
         "t.txt,16: HERO: Overwriting existing value for condition\n"},
        {"an animation element of no duration",
         "    ACTIONS:\n        RUN:\n            ANIMATION:\n                WALK: 0\n",
         "t.txt,13: HERO: Duration not positive\n"},
        {"setting a position",
         run + "            MOTION:\n"
               "                DURING: CONST HORIZONTAL POSITION 5\n",
         "t.txt,16: HERO: Restricted motion modifier effect for position\n"},
        {"bounding a position",
         run + "            MOTION:\n"
               "                DURING: MAX VERTICAL POSITION 5\n",
         "t.txt,16: HERO: Restricted motion modifier effect for position\n"},
        {"a modifier without axis",
         run + "            MOTION:\n"
               "                INIT: INCREMENT SIDEWAYS VELOCITY 3\n",
         "t.txt,16: HERO: Failed to interpret SIDEWAYS\n"},
        {"a modifier of no quantity",
         run + "            MOTION:\n"
               "                INIT: CONST HORIZONTAL JERK 3\n",
         "t.txt,16: HERO: Failed to interpret JERK\n"},
        {"a modifier cut short",
         run + "            MOTION:\n"
               "                INIT: INCREMENT HORIZONTAL VELOCITY BY\n",
         "t.txt,16: HERO: Token analysis error\n"},
        {"a value that is no number",
         run + "            MOTION:\n"
               "                INIT: CONST HORIZONTAL VELOCITY x\n",
         "t.txt,16: HERO: Failed to interpret x as an integer\n"},
        {"BY after CONST",
         run + "            MOTION:\n"
               "                INIT: CONST HORIZONTAL VELOCITY BY 3\n",
         "t.txt,16: HERO: Failed to interpret BY as an integer\n"},
        {"a word after the value",
         run + "            MOTION:\n"
               "                INIT: CONST HORIZONTAL VELOCITY 3 WHEN TRUE\n",
         "t.txt,16: HERO: Failed to interpret WHEN\n"},
        // Completion: reported at the group's header, inside the action's context.
        {"an action without TYPE",
         "    ACTIONS:\n        RUN:\n            ANIMATION:\n"
         "                WALK: 1\n",
         "t.txt,2: HERO: Action RUN: Missing essential information for TYPE\n"},
        {"an action without ANIMATION",
         "    ACTIONS:\n        RUN:\n            TYPE: MOVEMENT\n            DURATION: 3\n",
         "t.txt,2: HERO: Action RUN: Empty sequence\n"},
        {"an animation that is no animation of the actor",
         "    ACTIONS:\n        RUN:\n            TYPE: MOVEMENT\n            ANIMATION:\n"
         "                S: 1\n",
         "t.txt,2: HERO: Action RUN: Failed to find sequence element S in given container\n"
         "  at t.txt,14: ACTIONS\n"},
        {"a response without trigger",
         "    ACTIONS:\n        OUCH:\n            TYPE: RESPONSE\n            ANIMATION:\n"
         "                WALK: 1\n",
         "t.txt,2: HERO: Action OUCH: Responses are required to have triggers\n"},
        {"a control without input", run + "    CONTROLS:\n        GO:\n            ACTION: RUN\n",
         "t.txt,2: HERO: Control GO: Missing essential information for button sequence\n"},
        {"a control without action", run + "    CONTROLS:\n        GO:\n            INPUT: A\n",
         "t.txt,2: HERO: Control GO: Missing essential information for action\n"},
        {"a control of an unknown action",
         run + "    CONTROLS:\n        GO:\n            INPUT: A\n            ACTION: FLY\n",
         "t.txt,2: HERO: Control GO: Failed to find action with name FLY\n  at t.txt,18: "
         "CONTROLS\n"},
        {"a second ACTION",
         run + "    CONTROLS:\n        GO:\n            INPUT: A\n"
               "            ACTION: RUN\n            ACTION: RUN\n",
         "t.txt,19: HERO: Overwriting existing value\n"},
    };
    // The whole report is compared, so any second message for the same text would fail the case.
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.rule);
        // read returns the report text for the given source rather than an actor.
        EXPECT_EQ(read("ACTOR OBJECT\n[HERO]\n" + std::string(kSprites) + c.lines), c.message);
    }
}

} // namespace
} // namespace qm::test
