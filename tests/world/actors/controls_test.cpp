// Button sequences: steps within ten engine frames of each other, broken by a wrong press,
// FORWARD and BACKWARD from the facing, the best of several completed sequences, and the
// held action of a completed sequence.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/input.h"
#include "defs/buttons.h"
#include "defs/defs_fixture.h"
#include "defs/direction.h"
#include "defs/keys.h"
#include "stage/stage_kind.h"
#include "support/fatal.h"
#include "world/actor_fixture.h"
#include "world/actors/controls.h"
#include "world/players/player.h"

namespace qm::test {
namespace {

// Two ATTACK actions, FIRE and KICK, both looping STAND, so that two controls can request actions
// the tests tell apart by name.
constexpr const char* kActions = "    SPRITES:\n        S: red.png\n"
                                 "    ANIMATION_SEQUENCES:\n        STAND:\n"
                                 "            S: REPEAT\n"
                                 "    ACTIONS:\n"
                                 "        FIRE:\n            TYPE: ATTACK\n"
                                 "            ANIMATION:\n                STAND: REPEAT\n"
                                 "        KICK:\n            TYPE: ATTACK\n"
                                 "            ANIMATION:\n                STAND: REPEAT\n";

// Drives controlsRecognise directly with chosen button masks and frame numbers, without players or
// keys.
class ControlsTest : public ActorTest {
  protected:
    // An instance of an actor with FIRE and KICK and the given CONTROLS lines.
    ActorInstance& withControls(const std::string& controls, uint32_t facing) {
        // Each call reads a new actor; only the CONTROLS entries differ between tests.
        ActorObject& actor = readActor(std::string(kActions) + "    CONTROLS:\n" + controls);
        return makeInstance(actor, facing);
    }
    // Recognises one update's presses at the frame; the name of the requested action.
    std::string press(ActorInstance& instance, uint32_t frame, uint32_t pressed,
                      uint32_t held = 0) {
        // pressed holds the buttons newly down in this update and held those kept down; the
        // outcome is left in instance.intent.
        controlsRecognise(instance, pressed, held, frame);
        // kUnsetInteger in intent.action means nothing was requested in this update, and press
        // then returns the empty string.
        if (instance.intent.action == kUnsetInteger) return "";
        // intent.action is a number into the parent actor's list of actions.
        return instance.parent->actions.at(static_cast<std::size_t>(instance.intent.action)).name;
    }
};

// Three steps, with FORWARD checked against the instance's facing in each update.
constexpr const char* kFireball = "        FIREBALL:\n            INPUT: DOWN > FORWARD > A\n"
                                  "            ACTION: FIRE\n";

// frame is the update's engine frame counter; pressed is its mask of new presses, or 0 for an
// update without any.
struct Step {
    uint32_t frame;
    uint32_t pressed;
};

struct SequenceCase {
    const char* rule;
    uint32_t facing;
    std::vector<Step> steps;
    bool completes; // by the last step
};

TEST_F(ControlsTest, EachStepMustComeWithinTenFramesOfTheLast) {
    // Gaps count from the last matched step. From 1 to 11 and from 11 to 21 is ten frames each and
    // passes. From 1 to 12 is eleven and fails, even when the update at 12 has no press. In
    // unsigned arithmetic, 0xFFFFFFFE to 3 is five frames. A press without the next step's button,
    // such as B or A instead of RIGHT, drops the progress, and the next DOWN starts over. Extra
    // buttons pressed beside the right one do no harm.
    const SequenceCase cases[] = {
        {"in three updates",
         DIRECTION_RIGHT,
         {{1, BUTTON_DOWN}, {2, BUTTON_RIGHT}, {3, BUTTON_A}},
         true},
        {"forward is left while facing left",
         DIRECTION_LEFT,
         {{1, BUTTON_DOWN}, {2, BUTTON_LEFT}, {3, BUTTON_A}},
         true},
        {"backward is no forward",
         DIRECTION_LEFT,
         {{1, BUTTON_DOWN}, {2, BUTTON_RIGHT}, {3, BUTTON_A}},
         false},
        {"updates without presses between steps",
         DIRECTION_RIGHT,
         {{1, BUTTON_DOWN}, {5, 0}, {8, 0}, {11, BUTTON_RIGHT}, {15, 0}, {21, BUTTON_A}},
         true},
        {"more than ten frames between two steps",
         DIRECTION_RIGHT,
         {{1, BUTTON_DOWN}, {12, BUTTON_RIGHT}, {13, BUTTON_A}},
         false},
        {"a wait of eleven frames is noticed without a press",
         DIRECTION_RIGHT,
         {{1, BUTTON_DOWN}, {12, 0}, {13, BUTTON_RIGHT}, {14, BUTTON_A}},
         false},
        {"a press that lacks the next step's button",
         DIRECTION_RIGHT,
         {{1, BUTTON_DOWN}, {2, BUTTON_B}, {3, BUTTON_RIGHT}, {4, BUTTON_A}},
         false},
        {"extra buttons pressed with a step",
         DIRECTION_RIGHT,
         {{1, BUTTON_DOWN | BUTTON_B}, {2, BUTTON_RIGHT | BUTTON_UP}, {3, BUTTON_A}},
         true},
        {"starting over after a break",
         DIRECTION_RIGHT,
         {{1, BUTTON_DOWN}, {2, BUTTON_A}, {3, BUTTON_DOWN}, {4, BUTTON_RIGHT}, {5, BUTTON_A}},
         true},
        {"the frame counter wrapping",
         DIRECTION_RIGHT,
         {{0xFFFFFFFEu, BUTTON_DOWN}, {3, BUTTON_RIGHT}, {8, BUTTON_A}},
         true},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.rule);
        // A new instance for each case, so no progress carries over from the previous one.
        ActorInstance& instance = withControls(kFireball, c.facing);
        std::string requested;
        for (const Step& step : c.steps) {
            // Nothing was requested before each step, so a sequence must not complete early.
            EXPECT_EQ(requested, "");
            requested = press(instance, step.frame, step.pressed);
        }
        EXPECT_EQ(requested, c.completes ? "FIRE" : "");
    }
}

// progress is indexed by control number, and FIREBALL is the only control, hence index 0. matched
// counts the steps done and lastFrame holds the frame of the latest one.
TEST_F(ControlsTest, TheProgressOfASequenceIsKeptPerControl) {
    ActorInstance& instance = withControls(kFireball, DIRECTION_RIGHT);
    press(instance, 1, BUTTON_DOWN);
    EXPECT_EQ(instance.progress[0].matched, 1);
    EXPECT_EQ(instance.progress[0].lastFrame, 1u);
    press(instance, 4, BUTTON_RIGHT);
    EXPECT_EQ(instance.progress[0].matched, 2);
    EXPECT_EQ(instance.progress[0].lastFrame, 4u);
    press(instance, 5, BUTTON_B);
    // With two steps matched the next step is A; B lacks it, so progress falls back to none.
    EXPECT_EQ(instance.progress[0].matched, 0);
}

// TAP finishes on the same A press as FIREBALL, but FIREBALL has three steps to TAP's one, so FIRE
// is requested.
TEST_F(ControlsTest, OfTwoSequencesCompletedTogetherTheLongerWins) {
    ActorInstance& instance = withControls(
        "        TAP:\n            INPUT: A\n            ACTION: KICK\n" + std::string(kFireball),
        DIRECTION_RIGHT);
    EXPECT_EQ(press(instance, 1, BUTTON_DOWN), "");
    EXPECT_EQ(press(instance, 2, BUTTON_RIGHT), "");
    EXPECT_EQ(press(instance, 3, BUTTON_A), "FIRE");
    // TAP completed as well and holds its action while A is held.
    EXPECT_EQ(press(instance, 4, 0, BUTTON_A), "");
    EXPECT_EQ(
        instance.intent.held[static_cast<std::size_t>(actionNumber(*instance.parent, "KICK"))], 1);
}

// The winner is worked out from the control numbers, so the test does not depend on ONE being
// stored before TWO.
TEST_F(ControlsTest, OfTwoEqualSequencesTheLowerControlNumberWins) {
    ActorInstance& instance =
        withControls("        ONE:\n            INPUT: B\n            ACTION: FIRE\n"
                     "        TWO:\n            INPUT: B\n            ACTION: KICK\n",
                     DIRECTION_RIGHT);
    const ActorObject& actor = *instance.parent;
    const char* first =
        actor.controls.indexOf("ONE") < actor.controls.indexOf("TWO") ? "FIRE" : "KICK";
    EXPECT_EQ(press(instance, 1, BUTTON_B), first);
    // Neither control has SET_DIRECTION, so the direction that comes with the request is 0.
    EXPECT_EQ(instance.intent.direction, 0u);
}

TEST_F(ControlsTest, ACompletedSequenceHoldsItsActionUntilItsLastButtonIsLetGo) {
    ActorInstance& instance =
        withControls("        GO:\n            INPUT: B > FORWARD\n"
                     "            ACTION: KICK\n            SET_DIRECTION: UP\n",
                     DIRECTION_RIGHT);
    // held is indexed by action number, not control number.
    const auto kick = static_cast<std::size_t>(actionNumber(*instance.parent, "KICK"));
    press(instance, 1, BUTTON_B);
    // RIGHT is FORWARD while facing right; pressed and held together it completes GO, and
    // SET_DIRECTION UP comes with the request.
    EXPECT_EQ(press(instance, 2, BUTTON_RIGHT, BUTTON_RIGHT), "KICK");
    EXPECT_EQ(instance.intent.direction, DIRECTION_UP);
    // Completed in this update: held from the next one on, requested no more.
    EXPECT_EQ(instance.intent.held[kick], 0);
    // These frames run well past ten after the last step, so holding is not bound by the step
    // window, and no direction comes without a request.
    for (uint32_t frame = 3; frame < 30; ++frame) {
        EXPECT_EQ(press(instance, frame, 0, BUTTON_RIGHT | BUTTON_B), "");
        EXPECT_EQ(instance.intent.held[kick], 1);
        EXPECT_EQ(instance.intent.direction, 0u);
    }
    // FORWARD follows the facing: once the actor faces left, RIGHT is no longer forward.
    instance.facing = DIRECTION_LEFT;
    // RIGHT is now backward, so the held last button no longer matches, and both the hold and the
    // progress end.
    press(instance, 31, 0, BUTTON_RIGHT);
    EXPECT_EQ(instance.intent.held[kick], 0);
    EXPECT_EQ(instance.progress[0].matched, 0);
}

struct RelativeCase {
    uint32_t facing;
    uint32_t pressed;
    const char* requested; // FIRE for FORWARD, KICK for BACKWARD
};

// FORWARD means the facing's own button and BACKWARD the opposite one, for vertical facings too.
// LEFT matches neither while facing up, nor while the facing is DIRECTION_HORIZONTAL.
TEST_F(ControlsTest, ForwardAndBackwardFollowTheFacing) {
    const RelativeCase cases[] = {
        {DIRECTION_LEFT, BUTTON_LEFT, "FIRE"},   {DIRECTION_LEFT, BUTTON_RIGHT, "KICK"},
        {DIRECTION_RIGHT, BUTTON_RIGHT, "FIRE"}, {DIRECTION_RIGHT, BUTTON_LEFT, "KICK"},
        {DIRECTION_UP, BUTTON_UP, "FIRE"},       {DIRECTION_UP, BUTTON_DOWN, "KICK"},
        {DIRECTION_DOWN, BUTTON_DOWN, "FIRE"},   {DIRECTION_DOWN, BUTTON_UP, "KICK"},
        {DIRECTION_UP, BUTTON_LEFT, ""},         {DIRECTION_HORIZONTAL, BUTTON_LEFT, ""},
    };
    for (const RelativeCase& c : cases) {
        // Directions and buttons are plain numbers, so the trace shows them as numbers.
        SCOPED_TRACE(std::to_string(c.facing) + " " + std::to_string(c.pressed));
        ActorInstance& instance = withControls(
            "        AHEAD:\n            INPUT: FORWARD\n            ACTION: FIRE\n"
            "        BACK:\n            INPUT: GB_BACKWARD\n            ACTION: KICK\n",
            c.facing);
        EXPECT_EQ(press(instance, 1, c.pressed), c.requested);
    }
}

// Players read from the frame's input snapshot: Z is A for the first player and B for the
// second, and the actor requests FIRE for A and KICK for B.
class PlayerButtonsTest : public ControlsTest {
  protected:
    // Slots 4 and 5 of the two keymaps are where the same key Z is bound, so one press reaches
    // each player differently.
    void SetUp() override {
        ControlsTest::SetUp();
        first_.keymap.buttons[4] = parseKey("Z");
        second_.keymap.buttons[5] = parseKey("Z");
    }
    void TearDown() override {
        // frameInput() outlives each test, so it is cleared to keep one test's keys and
        // inputAllowed out of the next.
        frameInput() = InputSnapshot{};
        ControlsTest::TearDown();
    }
    ActorInstance& driven() {
        ActorInstance& instance =
            withControls("        TA:\n            INPUT: A\n            ACTION: FIRE\n"
                         "        TB:\n            INPUT: B\n            ACTION: KICK\n",
                         DIRECTION_RIGHT);
        // The order of controllers is the order in which players read the snapshot.
        instance.controllers = {&first_, &second_};
        return instance;
    }
    // Like press, but only reads intent after controlsReadButtons has filled it.
    std::string requested(const ActorInstance& instance) {
        if (instance.intent.action == kUnsetInteger) return "";
        return instance.parent->actions.at(static_cast<std::size_t>(instance.intent.action)).name;
    }
    // Z went down in this frame (a repeat when fresh is false) and is held.
    void pressZ(bool fresh) {
        // The masked key code is the snapshot's slot index for Z.
        const int slot = static_cast<int>(parseKey("Z") & KEYCODE_KEY_MASK);
        // KEY_FRESH marks a first press; a slot without it is a repeat.
        frameInput().pressed.slots[slot] = fresh ? KEY_DOWN | KEY_FRESH : KEY_DOWN;
        frameInput().held.slots[slot] = KEY_DOWN;
    }
    // Owned by the fixture, so the pointers put into controllers stay valid for the whole test.
    Player first_;
    Player second_;
};

TEST_F(PlayerButtonsTest, AFreshPressGoesToTheFirstPlayerToReadItAndHeldKeysToAll) {
    ActorInstance& instance = driven();
    pressZ(true);
    // The first player reads the fresh Z as A and completes TA.
    controlsReadButtons(instance);
    EXPECT_EQ(requested(instance), "FIRE");
    // The press is consumed; both players still hold Z, so TA holds FIRE and TB completes
    // only with a press.
    EXPECT_EQ(frameInput().pressed.slots[parseKey("Z") & KEYCODE_KEY_MASK], 0);
    controlsReadButtons(instance);
    EXPECT_EQ(requested(instance), "");
    EXPECT_EQ(
        instance.intent.held[static_cast<std::size_t>(actionNumber(*instance.parent, "FIRE"))], 1);
    // A held B with no press gives TB no progress at all.
    EXPECT_EQ(instance.progress[static_cast<std::size_t>(instance.parent->controls.indexOf("TB"))]
                  .matched,
              0);
}

TEST_F(PlayerButtonsTest, AutoRepeatsAndInputBlockedFromAboveAreNoPresses) {
    ActorInstance& instance = driven();
    // A repeat alone requests nothing.
    pressZ(false);
    controlsReadButtons(instance);
    EXPECT_EQ(requested(instance), "");
    pressZ(true);
    // A fresh press is ignored while input is blocked from above.
    frameInput().inputAllowed = false;
    controlsReadButtons(instance);
    EXPECT_EQ(requested(instance), "");
    frameInput().inputAllowed = true;
    controlsReadButtons(instance);
    // The same fresh press counts once input is allowed again.
    EXPECT_EQ(requested(instance), "FIRE");
}

TEST_F(PlayerButtonsTest, AnInstanceWithoutPlayersKeepsItsLastIntent) {
    ActorInstance& instance = driven();
    pressZ(true);
    controlsReadButtons(instance);
    // With no controllers, the read leaves intent as it was and consumes nothing.
    instance.controllers.clear();
    pressZ(true);
    controlsReadButtons(instance);
    EXPECT_EQ(requested(instance), "FIRE");
    // Nobody read the press.
    EXPECT_NE(frameInput().pressed.slots[parseKey("Z") & KEYCODE_KEY_MASK], 0);
}

// Controllers on an actor with no CONTROLS end in a fatal report, which is captured here instead
// of ending the run.
TEST_F(PlayerButtonsTest, AControlledActorNeedsControls) {
    ActorInstance& instance = makeInstance(readActor(kActions), DIRECTION_RIGHT);
    instance.controllers = {&first_};
    // captureFatal gives the report if the call failed fatally and nullopt otherwise.
    std::optional<std::string> report = captureFatal([&] { controlsReadButtons(instance); });
    ASSERT_NE(report, std::nullopt);
    EXPECT_EQ(reportMessage(*report), "Controller seen as empty\n");
}

} // namespace
} // namespace qm::test
