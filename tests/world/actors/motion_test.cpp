// Motion modifiers and the motion step: units of 1/60 pixel, the order of integration,
// mirrored horizontal modifiers while facing left, and pixel positions.
#include <gtest/gtest.h>

#include <string>

#include "defs/direction.h"
#include "world/actor_fixture.h"
#include "world/actors/action_stack.h"
#include "world/actors/motion.h"

namespace qm::test {
namespace {

class MotionTest : public ActorTest {};

struct ApplyCase {
    const char* modifier;
    uint32_t facing;
    int32_t before; // the component the modifier targets
    int32_t after;
};

TEST_F(MotionTest, HorizontalModifiersAreMirroredWhileFacingLeft) {
    const ApplyCase cases[] = {
        {"INCREMENT HORIZONTAL VELOCITY BY 30", DIRECTION_RIGHT, 0, 30},
        {"INCREMENT HORIZONTAL VELOCITY BY 30", DIRECTION_LEFT, 0, -30},
        {"DECREMENT HORIZONTAL VELOCITY 30", DIRECTION_LEFT, 0, 30},
        {"CONST HORIZONTAL VELOCITY 120", DIRECTION_LEFT, 7, -120},
        {"CONST HORIZONTAL VELOCITY 120", DIRECTION_UP, 7, 120},
        // The vertical axis is the same whatever the facing.
        {"MAX VERTICAL VELOCITY 600", DIRECTION_RIGHT, 900, 600},
        {"MAX VERTICAL VELOCITY 600", DIRECTION_LEFT, 900, 600},
        {"MAX VERTICAL VELOCITY 600", DIRECTION_LEFT, -900, -900},
        {"MAX VERTICAL VELOCITY 600", DIRECTION_RIGHT, 599, 599},
        {"MIN VERTICAL VELOCITY -600", DIRECTION_LEFT, -900, -600},
        // MAX bounds the speed toward the facing: rightward above 300, leftward below -300.
        {"MAX HORIZONTAL VELOCITY 300", DIRECTION_RIGHT, 500, 300},
        {"MAX HORIZONTAL VELOCITY 300", DIRECTION_RIGHT, -500, -500},
        {"MAX HORIZONTAL VELOCITY 300", DIRECTION_LEFT, -500, -300},
        {"MAX HORIZONTAL VELOCITY 300", DIRECTION_LEFT, -200, -200},
        {"MAX HORIZONTAL VELOCITY 300", DIRECTION_LEFT, 500, 500},
        {"MIN HORIZONTAL VELOCITY 100", DIRECTION_RIGHT, 50, 100},
        {"MIN HORIZONTAL VELOCITY 100", DIRECTION_LEFT, -50, -100},
        {"MIN HORIZONTAL VELOCITY 100", DIRECTION_LEFT, -150, -150},
        // Conditions see the facing; state flags are never set.
        {"CONST HORIZONTAL VELOCITY 9 IF FACING_RIGHT", DIRECTION_RIGHT, 0, 9},
        {"CONST HORIZONTAL VELOCITY 9 IF FACING_RIGHT", DIRECTION_LEFT, 0, 0},
        {"CONST VERTICAL VELOCITY 9 IF ON_GROUND", DIRECTION_RIGHT, 0, 0},
        {"CONST VERTICAL VELOCITY 9 IF NOT ON_GROUND", DIRECTION_RIGHT, 0, 9},
    };
    ActorObject& actor = readActor("    SPRITES:\n        S: red.png\n");
    for (const ApplyCase& c : cases) {
        SCOPED_TRACE(std::string(c.modifier) + (c.facing == DIRECTION_LEFT ? " left" : " other"));
        ActorInstance& instance = makeInstance(actor, c.facing);
        MotionSet set;
        readMotionModifier(c.modifier, set);
        int32_t& target = std::string(c.modifier).find("HORIZONTAL") != std::string::npos
                              ? instance.velocity.x
                              : instance.velocity.y;
        target = c.before;
        motionApply(set, MOTION_ALL, instance);
        EXPECT_EQ(target, c.after);
        // Only the requested quantities are touched.
        target = c.before;
        motionApply(set, MOTION_POSITION | MOTION_ACCELERATION, instance);
        EXPECT_EQ(target, c.before);
    }
}

TEST_F(MotionTest, ListsApplyInOrderPositionVelocityAcceleration) {
    ActorObject& actor = readActor("    SPRITES:\n        S: red.png\n");
    ActorInstance& instance = makeInstance(actor, DIRECTION_RIGHT);
    MotionSet set;
    readMotionModifier("CONST HORIZONTAL VELOCITY 10", set);
    readMotionModifier("INCREMENT HORIZONTAL VELOCITY 5", set);
    readMotionModifier("MAX HORIZONTAL VELOCITY 12", set);
    readMotionModifier("INCREMENT VERTICAL POSITION 7", set);
    readMotionModifier("DECREMENT VERTICAL ACCELERATION 3", set);
    motionApply(set, MOTION_ALL, instance);
    EXPECT_EQ(instance.velocity.x, 12);
    EXPECT_EQ(instance.position.y, 7);
    EXPECT_EQ(instance.acceleration.y, -3);
}

class MotionStepTest : public ActorTest {
  protected:
    // An instance of an actor whose one IDLE action, started by the first update, has the
    // given action lines (its motion).
    ActorInstance& idleWith(const std::string& during) {
        ActorObject& actor = readActor("    SPRITES:\n        S: red.png\n"
                                       "    ANIMATION_SEQUENCES:\n        STAND:\n"
                                       "            S: REPEAT\n"
                                       "    ACTIONS:\n        REST:\n            TYPE: IDLE\n"
                                       "            ANIMATION:\n                STAND: REPEAT\n" +
                                       during);
        return makeInstance(actor, DIRECTION_RIGHT);
    }
};

TEST_F(MotionStepTest, VelocityIsInSixtiethsOfAPixelPerUpdate) {
    ActorInstance& instance = idleWith("");
    instance.velocity = IntPair{60, 30};
    for (int32_t n = 1; n <= 5; ++n) {
        update(instance);
        EXPECT_EQ(instance.position.x, 60 * n);
        EXPECT_EQ(instance.pixel.x, n);
        // Half a pixel per update: the pixel advances every second update.
        EXPECT_EQ(instance.pixel.y, n / 2);
    }
}

struct PixelCase {
    int32_t position;
    int32_t pixel;
};

TEST_F(MotionStepTest, PixelPositionsTruncateTowardZero) {
    const PixelCase cases[] = {{-30, 0},   {-59, 0}, {-60, -1}, {-61, -1}, {-119, -1},
                               {-120, -2}, {59, 0},  {60, 1},   {119, 1}};
    ActorInstance& instance = idleWith("");
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.position);
        instance.position = IntPair{c.position, c.position};
        update(instance);
        EXPECT_EQ(instance.pixel.x, c.pixel);
        EXPECT_EQ(instance.pixel.y, c.pixel);
    }
}

TEST_F(MotionStepTest, AccelerationIsAddedBeforeVelocityAndVelocityBeforePosition) {
    // The DURING modifiers see the quantities of the same update: the acceleration they set
    // is added to the velocity before MAX caps it, and the capped velocity moves the
    // position before the increment does.
    ActorInstance& instance = idleWith("            MOTION:\n"
                                       "                DURING: CONST VERTICAL ACCELERATION 6\n"
                                       "                DURING: MAX VERTICAL VELOCITY 15\n"
                                       "                DURING: INCREMENT VERTICAL POSITION 1\n");
    const int32_t velocities[] = {6, 12, 15, 15};
    int32_t position = 0;
    for (int32_t v : velocities) {
        update(instance);
        position += v + 1;
        EXPECT_EQ(instance.velocity.y, v);
        EXPECT_EQ(instance.position.y, position);
    }
}

TEST_F(MotionStepTest, TheNewestActionsConstWinsOverAnOlderIncrement) {
    ActorObject& actor =
        readActor("    SPRITES:\n        S: red.png\n"
                  "    ANIMATION_SEQUENCES:\n        STAND:\n            S: REPEAT\n"
                  "    ACTIONS:\n"
                  "        PUSH:\n            TYPE: MOVEMENT\n"
                  "            ANIMATION:\n                STAND: REPEAT\n"
                  "            MOTION:\n                DURING: INCREMENT HORIZONTAL VELOCITY 7\n"
                  "        DASH:\n            TYPE: MOVEMENT\n"
                  "            ANIMATION:\n                STAND: REPEAT\n"
                  "            MOTION:\n                DURING: CONST HORIZONTAL VELOCITY 120\n");
    ActorInstance& instance = makeInstance(actor, DIRECTION_RIGHT);
    actionStart(instance, actionNumber(actor, "DASH"));
    actionStart(instance, actionNumber(actor, "PUSH"));
    motionUpdate(instance);
    // PUSH is the newest: the CONST of the older DASH comes first.
    EXPECT_EQ(instance.velocity.x, 127);
    instance.actions = ActionStack{};
    actionStart(instance, actionNumber(actor, "PUSH"));
    actionStart(instance, actionNumber(actor, "DASH"));
    motionUpdate(instance);
    EXPECT_EQ(instance.velocity.x, 120);
    EXPECT_EQ(instance.position.x, 127 + 120);
}

} // namespace
} // namespace qm::test
