// The action state machine: idle actions, requested actions and the buttons that hold
// them, durations over looping and non-looping animations, interruptions, responses and
// the five running slots.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "defs/buttons.h"
#include "defs/defs_fixture.h"
#include "defs/direction.h"
#include "support/fatal.h"
#include "world/actor_fixture.h"
#include "world/actors/action_stack.h"

namespace qm::test {
namespace {

// RED and BLUE are two sprites; STAND shows RED for ever, WALK five updates RED and five
// BLUE, BLINK RED, BLUE, RED for one update each.
constexpr const char* kLooks = "    SPRITES:\n        RED: red.png\n        BLUE: blue.png\n"
                               "    ANIMATION_SEQUENCES:\n"
                               "        STAND:\n            RED: REPEAT\n"
                               "        WALK:\n            RED: 5\n            BLUE: 5\n"
                               "        BLINK:\n            RED: 1\n            BLUE: 1\n"
                               "            RED: 1\n";

// An IDLE action REST whose END moves the actor down by 5 sixtieths.
constexpr const char* kRest =
    "        REST:\n            TYPE: IDLE\n"
    "            ANIMATION:\n                STAND: REPEAT\n"
    "            MOTION:\n                END: INCREMENT VERTICAL POSITION 5\n";

// hero reads an actor from the shared sprites and animations plus the given ACTIONS, appends a
// CONTROLS section only when controls is non-empty, and returns a new instance with the given
// facing.
class ActionStackTest : public ActorTest {
  protected:
    ActorInstance& hero(const std::string& actions, const std::string& controls = "",
                        uint32_t facing = DIRECTION_RIGHT) {
        ActorObject& actor = readActor(std::string(kLooks) + "    ACTIONS:\n" + actions +
                                       (controls.empty() ? "" : "    CONTROLS:\n" + controls));
        return makeInstance(actor, facing);
    }
    // Slot frames hold sprite numbers, so tests compare them with the index of a named sprite.
    int32_t sprite(const ActorInstance& instance, const char* name) {
        return instance.parent->sprites.indexOf(name);
    }
};

TEST_F(ActionStackTest, TheIdleActionStartsWhenNothingRuns) {
    ActorInstance& instance = hero(kRest);
    // No slot runs until the first update, which starts REST, the only IDLE action, showing
    // STAND's RED.
    EXPECT_EQ(instance.actions.count, 0);
    update(instance);
    EXPECT_EQ(running(instance), "REST");
    EXPECT_TRUE(instance.actions.idle);
    EXPECT_EQ(instance.actions.slots[0].frame, sprite(instance, "RED"));
    // Idle-started, it stays although no button holds it.
    for (int i = 0; i < 20; ++i)
        update(instance);
    EXPECT_EQ(running(instance), "REST");
}

TEST_F(ActionStackTest, AnAtWillActionLastsWhileItsLastButtonIsHeld) {
    ActorInstance& instance =
        hero(std::string(kRest) + "        RUN:\n            TYPE: MOVEMENT\n"
                                  "            ANIMATION:\n                WALK: REPEAT\n"
                                  "            MOTION:\n"
                                  "                INIT: INCREMENT HORIZONTAL VELOCITY BY 30\n"
                                  "                END: CONST HORIZONTAL VELOCITY 0\n",
             "        GO:\n            INPUT: DOWN > FORWARD\n"
             "            ACTION: RUN\n");
    update(instance);
    ASSERT_EQ(running(instance), "REST");
    // The hero faces right, so FORWARD means RIGHT; DOWN alone does not complete GO, and REST
    // keeps running.
    update(instance, BUTTON_DOWN, BUTTON_DOWN);
    EXPECT_EQ(running(instance), "REST");
    // Starting over the idle action ends it first, with its END modifiers.
    update(instance, BUTTON_RIGHT, BUTTON_RIGHT);
    EXPECT_EQ(running(instance), "RUN");
    EXPECT_FALSE(instance.actions.idle);
    // REST's END moved y to 5, RUN's INIT set the velocity to 30, and the motion step of the same
    // update already moved x to 30.
    EXPECT_EQ(instance.position.y, 5);
    EXPECT_EQ(instance.velocity.x, 30);
    EXPECT_EQ(instance.position.x, 30);
    // Twelve more updates with RIGHT held add 30 each: 30 + 12 × 30 = 390.
    for (int i = 0; i < 12; ++i) {
        update(instance, 0, BUTTON_RIGHT);
        EXPECT_EQ(running(instance), "RUN");
    }
    EXPECT_EQ(instance.position.x, 30 * 13);
    // Let go: the next update ends RUN (velocity 0) and the idle action returns.
    update(instance);
    EXPECT_EQ(running(instance), "REST");
    // RUN's END sets the velocity to 0 before the motion step, so x stays at 390.
    EXPECT_EQ(instance.velocity.x, 0);
    EXPECT_EQ(instance.position.x, 30 * 13);
}

TEST_F(ActionStackTest, IncrementHorizontalVelocityFollowsTheFacing) {
    // Started directly with actionStart, without controls, the same INCREMENT gives +30 facing
    // right and -30 facing left; each pass reads the actor again and replaces the instance.
    for (uint32_t facing : {DIRECTION_RIGHT, DIRECTION_LEFT}) {
        SCOPED_TRACE(facing);
        ActorInstance& instance =
            hero("        RUN:\n            TYPE: MOVEMENT\n"
                 "            ANIMATION:\n                WALK: REPEAT\n"
                 "            MOTION:\n"
                 "                INIT: INCREMENT HORIZONTAL VELOCITY BY 30\n",
                 "", facing);
        actionStart(instance, actionNumber(*instance.parent, "RUN"));
        EXPECT_EQ(instance.velocity.x, facing == DIRECTION_RIGHT ? 30 : -30);
    }
}

// Each Ai's END adds 2^(i-1) to x, so the sum shows which ENDs ran. The sixth start drops A1 from
// the oldest slot without adding its 1, and actionsClear ends the five that are left: 2+4+8+16+32
// = 62.
TEST_F(ActionStackTest, ASixthActionPushesTheOldestOutWithoutItsEndModifiers) {
    std::string actions;
    for (int i = 1; i <= 6; ++i) {
        actions += "        A" + std::to_string(i) +
                   ":\n            TYPE: DEFEND\n"
                   "            ANIMATION:\n                STAND: REPEAT\n"
                   "            MOTION:\n                END: INCREMENT HORIZONTAL POSITION " +
                   std::to_string(1 << (i - 1)) + "\n";
    }
    ActorInstance& instance = hero(actions);
    for (const char* name : {"A1", "A2", "A3", "A4", "A5", "A6"})
        actionStart(instance, actionNumber(*instance.parent, name));
    EXPECT_EQ(running(instance), "A6 A5 A4 A3 A2");
    EXPECT_EQ(instance.position.x, 0);
    actionsClear(instance);
    EXPECT_EQ(instance.actions.count, 0);
    EXPECT_EQ(instance.position.x, 2 + 4 + 8 + 16 + 32);
}

// After A, B and C start, the slots hold C, B, A. Ending slot 1 applies B's END (+10 to y), moves
// A down into slot 1 and resets slot 2 to kUnsetInteger.
TEST_F(ActionStackTest, EndingASlotAppliesItsEndAndMovesTheNewerDown) {
    ActorInstance& instance = hero(
        "        A:\n            TYPE: DEFEND\n            ANIMATION:\n                STAND: 1\n"
        "            MOTION:\n                END: INCREMENT VERTICAL POSITION 1\n"
        "        B:\n            TYPE: DEFEND\n            ANIMATION:\n                STAND: 1\n"
        "            MOTION:\n                END: INCREMENT VERTICAL POSITION 10\n"
        "        C:\n            TYPE: DEFEND\n            ANIMATION:\n                STAND: 1\n");
    for (const char* name : {"A", "B", "C"})
        actionStart(instance, actionNumber(*instance.parent, name));
    actionEnd(instance, 1);
    EXPECT_EQ(running(instance), "C A");
    EXPECT_EQ(instance.position.y, 10);
    EXPECT_EQ(instance.actions.slots[2].action, kUnsetInteger);
    // With two actions running, 2 is past the last slot and -1 is before the first, so both are
    // fatal, and captureFatal returns the report.
    for (int32_t k : {2, -1}) {
        std::optional<std::string> report = captureFatal([&] { actionEnd(instance, k); });
        ASSERT_NE(report, std::nullopt);
        EXPECT_EQ(reportMessage(*report), "Received invalid index\n");
    }
}

// SWING is not interruptible at will, so it keeps running after A is released. Update n shows RED
// when (n-1) mod 10 is below 5, so updates 6 to 10 show BLUE, and REST returns after the
// thirtieth.
TEST_F(ActionStackTest, ADurationOf30OverALoopingTenFrameAnimationEndsAfter30Updates) {
    ActorInstance& instance =
        hero(std::string(kRest) + "        SWING:\n            TYPE: ATTACK\n"
                                  "            ANIMATION:\n                WALK: REPEAT\n"
                                  "            DURATION: 30\n"
                                  "            INTERRUPTION:\n"
                                  "                INTERRUPTIBLE_AT_WILL: NO\n",
             "        HIT:\n            INPUT: A\n            ACTION: SWING\n");
    // A is pressed for this update only, not held.
    update(instance, BUTTON_A);
    for (int n = 1; n <= 30; ++n) {
        SCOPED_TRACE(n);
        ASSERT_EQ(running(instance), "SWING");
        // WALK loops: five updates RED, five BLUE.
        EXPECT_EQ(instance.actions.slots[0].frame,
                  sprite(instance, (n - 1) % 10 < 5 ? "RED" : "BLUE"));
        update(instance);
    }
    EXPECT_EQ(running(instance), "REST");
}

// BLINK: 3 lasts three updates of one sprite each, and with DURATION: ANIMATION_LENGTH the action
// ends with them, so REST returns.
TEST_F(ActionStackTest, AnActionOfAnimationLengthEndsWithItsAnimation) {
    ActorInstance& instance =
        hero(std::string(kRest) + "        WINK:\n            TYPE: ATTACK\n"
                                  "            ANIMATION:\n                BLINK: 3\n"
                                  "            DURATION: ANIMATION_LENGTH\n"
                                  "            INTERRUPTION:\n"
                                  "                INTERRUPTIBLE_AT_WILL: NO\n"
                                  "                INTERRUPTIBLE_BY_RESPONSES: NO\n",
             "        HIT:\n            INPUT: A\n            ACTION: WINK\n");
    update(instance, BUTTON_A);
    for (const char* look : {"RED", "BLUE", "RED"}) {
        ASSERT_EQ(running(instance), "WINK");
        EXPECT_EQ(instance.actions.slots[0].frame, sprite(instance, look));
        update(instance);
    }
    EXPECT_EQ(running(instance), "REST");
}

TEST_F(ActionStackTest, AnElementOfTheActionPlaysItsAnimationFromTheStart) {
    // BLINK for four updates (RED BLUE RED, then RED again), then WALK from its start.
    ActorInstance& instance = hero("        SHOW:\n            TYPE: DEFEND\n"
                                   "            ANIMATION:\n                BLINK: 4\n"
                                   "                WALK: 6\n"
                                   "            INTERRUPTION:\n"
                                   "                INTERRUPTIBLE_AT_WILL: NO\n");
    // Action 0 is SHOW, the only action defined.
    actionStart(instance, 0);
    // Entries 4 to 9 are WALK's six updates, five RED then one BLUE; entries 10 and 11 show the
    // sequence starting again at BLINK.
    const char* looks[] = {"RED", "BLUE", "RED", "RED",  "RED", "RED",
                           "RED", "RED",  "RED", "BLUE", "RED", "BLUE"};
    for (std::size_t n = 0; n < std::size(looks); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(instance.actions.slots[0].frame, sprite(instance, looks[n]));
        actionsUpdate(instance);
    }
    // Twelve steps of the looping sequence, the first at the start.
    EXPECT_EQ(instance.actions.slots[0].animation.played, 13.0);
}

TEST_F(ActionStackTest, AnActionThatNothingMayInterruptEndsAtItsFirstCheck) {
    ActorInstance& instance = hero("        STIFF:\n            TYPE: DEFEND\n"
                                   "            ANIMATION:\n                STAND: REPEAT\n"
                                   "            INTERRUPTION:\n"
                                   "                INTERRUPTIBLE_AT_WILL: NO\n"
                                   "                INTERRUPTIBLE_BY_RESPONSES: NO\n");
    actionStart(instance, 0);
    actionsUpdate(instance);
    // No idle action is defined, so nothing takes STIFF's place.
    EXPECT_EQ(instance.actions.count, 0);
}

TEST_F(ActionStackTest, AnInterruptionConditionEndsTheAction) {
    ActorInstance& instance = hero("        GUARD:\n            TYPE: DEFEND\n"
                                   "            ANIMATION:\n                STAND: REPEAT\n"
                                   "            INTERRUPTION:\n"
                                   "                INTERRUPTIBLE_AT_WILL: NO\n"
                                   "                CONDITION: FACING_UP\n");
    actionStart(instance, 0);
    actionsUpdate(instance);
    EXPECT_EQ(running(instance), "GUARD");
    // Changing the facing directly makes the FACING_UP condition true at the next check, which
    // ends GUARD.
    instance.facing = DIRECTION_UP;
    actionsUpdate(instance);
    EXPECT_EQ(instance.actions.count, 0);
}

TEST_F(ActionStackTest, ARequestWaitsWhileTheNewestActionIsNotInterruptibleAtWill) {
    ActorInstance& instance = hero("        GUARD:\n            TYPE: DEFEND\n"
                                   "            ANIMATION:\n                STAND: REPEAT\n"
                                   "            DURATION: 3\n"
                                   "            INTERRUPTION:\n"
                                   "                INTERRUPTIBLE_AT_WILL: NO\n"
                                   "        RUN:\n            TYPE: MOVEMENT\n"
                                   "            ANIMATION:\n                WALK: REPEAT\n",
                                   "        G:\n            INPUT: A\n            ACTION: GUARD\n"
                                   "        R:\n            INPUT: B\n            ACTION: RUN\n"
                                   "            SET_DIRECTION: LEFT\n");
    // GUARD starts here; in the next update RUN is requested but waits behind it.
    update(instance, BUTTON_A);
    update(instance, BUTTON_B, BUTTON_B);
    EXPECT_EQ(running(instance), "GUARD");
    // The facing is requested with the action and follows even when it cannot start.
    EXPECT_EQ(instance.facing, DIRECTION_LEFT);
    update(instance);
    update(instance);
    // GUARD's duration of 3 has run out, and with no idle action defined nothing runs.
    EXPECT_EQ(instance.actions.count, 0);
    // Over an at-will action a request starts on top of it.
    update(instance, BUTTON_B, BUTTON_B);
    // RUN is interruptible at will, so pressing A starts GUARD on top of it while B stays held for
    // RUN.
    update(instance, BUTTON_A, BUTTON_B | BUTTON_A);
    EXPECT_EQ(running(instance), "GUARD RUN");
}

// Nothing in this setup sets ON_GROUND, so FLOAT's requirement fails and HOVER, which requires the
// flag's absence, is the idle action that starts.
TEST_F(ActionStackTest, RequirementsSeeStateFlagsThatNothingSets) {
    ActorInstance& instance = hero("        FLOAT:\n            TYPE: IDLE\n"
                                   "            ANIMATION:\n                STAND: REPEAT\n"
                                   "            REQUIREMENTS: ON_GROUND\n"
                                   "        HOVER:\n            TYPE: IDLE\n"
                                   "            ANIMATION:\n                STAND: REPEAT\n"
                                   "            REQUIREMENTS: NOT ON_GROUND\n");
    update(instance);
    EXPECT_EQ(running(instance), "HOVER");
}

TEST_F(ActionStackTest, AResponseStartedByItsTriggerClearsTheStack) {
    ActorInstance& instance =
        hero(std::string(kRest) + "        RUN:\n            TYPE: MOVEMENT\n"
                                  "            ANIMATION:\n                WALK: REPEAT\n"
                                  "            MOTION:\n"
                                  "                END: INCREMENT VERTICAL POSITION 100\n"
                                  "        OUCH:\n            TYPE: RESPONSE\n"
                                  "            ANIMATION:\n                BLINK: 2\n"
                                  "            TRIGGERS: FACING_LEFT\n"
                                  "            DURATION: ANIMATION_LENGTH\n"
                                  "            MOTION:\n"
                                  "                INIT: CONST HORIZONTAL VELOCITY 60\n",
             "        TURN:\n            INPUT: LEFT\n            ACTION: RUN\n"
             "            SET_DIRECTION: LEFT\n");
    update(instance);
    update(instance, BUTTON_LEFT, BUTTON_LEFT);
    EXPECT_EQ(running(instance), "RUN");
    EXPECT_EQ(instance.facing, DIRECTION_LEFT);
    // REST's END added 5 to y when RUN replaced it.
    EXPECT_EQ(instance.position.y, 5);
    // Facing left, RUN (the newest, interruptible by responses) gives way to OUCH.
    update(instance, 0, BUTTON_LEFT);
    EXPECT_EQ(running(instance), "OUCH");
    EXPECT_FALSE(instance.actions.idle);
    // Clearing the stack ends RUN with its END, adding 100 to y: 5 + 100 = 105.
    EXPECT_EQ(instance.position.y, 105);
    // Mirrored: facing left, the CONST sets -60.
    EXPECT_EQ(instance.velocity.x, -60);
    // Neither at will nor by responses: only its animation's length ends it, and its
    // button is none of its business.
    update(instance);
    EXPECT_EQ(running(instance), "OUCH");
    update(instance);
    // BLINK: 2 ends OUCH after two updates, and REST returns.
    EXPECT_EQ(running(instance), "REST");
    // The hero still faces left, so the trigger fires again in the next update and OUCH replaces
    // REST.
    update(instance);
    EXPECT_EQ(running(instance), "OUCH");
}

} // namespace
} // namespace qm::test
