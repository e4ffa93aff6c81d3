// Bodies in a world of cells: gravity, sweeping against SOLID, PLATFORM and LIQUID cells,
// movement limits and the state flags, update by update. One tile is 960 in 1/60 pixel; the
// expected positions are worked out from the rules in the comments beside them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "defs/condition.h"
#include "defs/direction.h"
#include "gfx/tileset.h"
#include "world/actor_fixture.h"
#include "world/actors/body.h"

namespace qm::test {
namespace {

constexpr uint32_t kGround = STATE_ON_GROUND;
constexpr uint32_t kLanded = STATE_ON_GROUND | STATE_JUST_LANDED;
constexpr uint32_t kAir = STATE_MIDAIR;
constexpr uint32_t kSliding = STATE_MIDAIR | STATE_SLIDING;

// One update's expected outcome.
struct Step {
    int32_t x, y;
    uint32_t flags;
};

class BodyTest : public ActorTest {
  protected:
    // Rows of cells: '.' nothing, '#' SOLID, '=' PLATFORM, '~' LIQUID.
    void cells(const std::vector<std::string>& rows) {
        cells_.clear();
        for (const std::string& row : rows) {
            for (char c : row) {
                cells_.push_back(c == '#'   ? SOLIDITY_SOLID
                                 : c == '=' ? SOLIDITY_PLATFORM
                                 : c == '~' ? SOLIDITY_LIQUID
                                            : SOLIDITY_NONSOLID);
            }
        }
        world.solidity = SolidityView{cells_.data(), static_cast<int32_t>(rows[0].size()),
                                      static_cast<int32_t>(rows.size())};
        world_ = &world;
    }

    // An instance whose one IDLE action shows a sprite with the given sprite lines (its
    // COLLISIONBOX) and has the given action lines (its motion), at (x, y) in 1/60 pixel.
    ActorInstance& body(const std::string& spriteLines, const std::string& during, int32_t x,
                        int32_t y) {
        ActorObject& actor =
            readActor("    SPRITES:\n        S:\n            PATH: red.png\n" + spriteLines +
                      "    ANIMATION_SEQUENCES:\n        STAND:\n"
                      "            S: REPEAT\n"
                      "    ACTIONS:\n        REST:\n            TYPE: IDLE\n"
                      "            ANIMATION:\n                STAND: REPEAT\n" +
                      during);
        ActorInstance& instance = makeInstance(actor, DIRECTION_RIGHT);
        instance.position = IntPair{x, y};
        return instance;
    }

    ActorInstance& square(const std::string& during, int32_t x, int32_t y) {
        return body("            COLLISIONBOX: ((0,0),(16,16))\n", during, x, y);
    }

    void expectSteps(ActorInstance& instance, const std::vector<Step>& steps) {
        for (std::size_t n = 0; n < steps.size(); ++n) {
            SCOPED_TRACE("update " + std::to_string(n + 1));
            update(instance);
            EXPECT_EQ(instance.position.x, steps[n].x);
            EXPECT_EQ(instance.position.y, steps[n].y);
            EXPECT_EQ(instance.stateFlags, steps[n].flags);
            EXPECT_EQ(instance.pixel.x, steps[n].x / 60);
            EXPECT_EQ(instance.pixel.y, steps[n].y / 60);
        }
    }

    BodyWorld world;
    std::vector<uint8_t> cells_;
};

TEST_F(BodyTest, AFallingBodyLandsOnSolidGroundOnceAndThenStands) {
    cells({"....", "....", "....", "####"});
    world.gravity = 100;
    ActorInstance& instance = square("", 0, 0);
    // Velocities 100, 200, ...; positions their sums. The sixth update would reach 2100, past
    // the contact at 3 * 960 - 960 = 1920, so it stops there; standing, it takes no gravity.
    expectSteps(instance, {{0, 100, kAir},
                           {0, 300, kAir},
                           {0, 600, kAir},
                           {0, 1000, kAir},
                           {0, 1500, kAir},
                           {0, 1920, kLanded},
                           {0, 1920, kGround},
                           {0, 1920, kGround}});
    EXPECT_EQ(instance.velocity.y, 0);
}

TEST_F(BodyTest, WalkingOffAnEdgeLeavesTheGroundAndGravityResumes) {
    cells({"....", "....", "#..."});
    world.gravity = 100;
    ActorInstance& instance = square(
        "            MOTION:\n                DURING: CONST HORIZONTAL VELOCITY 480\n", 0, 960);
    instance.stateFlags = STATE_ON_GROUND;
    // At x 480 the box still reaches over column 0; at 960 it has left it. Gravity starts in
    // the update after the first one in the air.
    expectSteps(instance, {{480, 960, kGround}, {960, 960, kAir}, {1440, 1060, kAir}});
}

TEST_F(BodyTest, AJumpPassesUpThroughAPlatformAndLandsOnIt) {
    cells({"..", "..", "..", "..", "..", "=.", "..", "##"});
    world.gravity = 200;
    ActorInstance& instance = square("", 0, 5760);
    instance.stateFlags = STATE_ON_GROUND;
    instance.velocity.y = -1000;
    // Standing, the first update takes no gravity: -1000, then -800, -600, ... A platform
    // stops no rising body. Coming down, the ninth update would go from 3360 to 3960, but
    // the platform's top at 5 * 960 stops the box's bottom there: 4800 - 960 = 3840.
    expectSteps(instance, {{0, 4760, kAir},
                           {0, 3960, kAir},
                           {0, 3360, kAir},
                           {0, 2960, kAir},
                           {0, 2760, kAir},
                           {0, 2760, kAir},
                           {0, 2960, kAir},
                           {0, 3360, kAir},
                           {0, 3840, kLanded},
                           {0, 3840, kGround}});
}

struct WallCase {
    const char* row;
    int32_t start;
    int32_t velocity;
    std::vector<int32_t> positions;
};

TEST_F(BodyTest, AWallStopsTheBoxAtItsEdgeFromEitherSide) {
    // The box spans pixels 2 to 14 of the sprite: 120 to 840 past the position.
    const WallCase cases[] = {
        // Column 2 starts at 1920: the box's right edge stops there, at position 1080.
        {"..#.", 0, 500, {500, 1000, 1080, 1080}},
        // Column 0 ends at 960: the box's left edge stops there, at position 840.
        {"#...", 1500, -500, {1000, 840, 840}},
    };
    for (const WallCase& c : cases) {
        SCOPED_TRACE(c.row);
        cells({c.row});
        ActorInstance& instance =
            body("            COLLISIONBOX: ((2,0),(14,16))\n", "", c.start, 0);
        for (std::size_t n = 0; n < c.positions.size(); ++n) {
            instance.velocity.x = c.velocity;
            update(instance);
            EXPECT_EQ(instance.position.x, c.positions[n]);
        }
        // Stopped against the wall in the air: sliding, and no speed into the wall.
        EXPECT_EQ(instance.stateFlags, kSliding);
        EXPECT_EQ(instance.velocity.x, 0);
        EXPECT_EQ(instance.pixel.x, c.positions.back() / 60);
    }
}

struct FastCase {
    int32_t start;
    int32_t velocity;
};

TEST_F(BodyTest, NoSpeedCarriesABodyThroughAWallOneTileThick) {
    const FastCase cases[] = {
        {0, 3000}, {0, 100000}, {0, 2000000000}, {-5000000, 100000000}, // from far outside the map
    };
    for (const FastCase& c : cases) {
        SCOPED_TRACE(c.velocity);
        cells({"....#..."});
        ActorInstance& instance = square("", c.start, 0);
        instance.velocity.x = c.velocity;
        update(instance);
        // Column 4 starts at 3840: the box's right edge stops there.
        EXPECT_EQ(instance.position.x, 3840 - 960);
        EXPECT_EQ(instance.velocity.x, 0);
    }
}

TEST_F(BodyTest, LiquidCutsTheMoveOfEveryUpdateInItToThreeQuarters) {
    cells({"~", "~", "~", "~"});
    world.gravity = 40;
    ActorInstance& instance = square(
        "            MOTION:\n                DURING: CONST HORIZONTAL VELOCITY 120\n", 0, 0);
    // The velocity is untouched: 40, 80, 120, 160 (gravity), and 120 across. The moves are
    // three quarters of it: 30, 60, 90, 120 down and 90 across.
    expectSteps(instance, {{90, 30, kAir}, {180, 90, kAir}, {270, 180, kAir}, {360, 300, kAir}});
    EXPECT_EQ(instance.velocity.y, 160);
}

TEST_F(BodyTest, ABodyStartingInsideSolidCellsIsNotPushedOut) {
    // Inside column 0 of row 1, with a free cell to its right: it walks out and lands on row
    // 2; the cells it started in never stop it.
    cells({"###", "#..", "###"});
    world.gravity = 100;
    ActorInstance& walker = square(
        "            MOTION:\n                DURING: CONST HORIZONTAL VELOCITY 480\n", 0, 960);
    expectSteps(walker, {{480, 960, kLanded}, {960, 960, kGround}});
    // Buried with no free side: it stays where it is.
    cells({"###", "###", "###"});
    ActorInstance& buried = square(
        "            MOTION:\n                DURING: CONST HORIZONTAL VELOCITY 480\n", 960, 960);
    expectSteps(buried, {{960, 960, kLanded}, {960, 960, kGround}});
}

TEST_F(BodyTest, OnlyInstancesShowingACollisionBoxAreBodies) {
    cells({"....", "####"});
    world.gravity = 100;
    // Hit and hurt boxes alone make no body: no gravity, no flags.
    ActorInstance& instance = body("            HITBOX: ((0,0),(16,16))\n"
                                   "            HURTBOX: ((0,0),(16,16))\n",
                                   "", 0, 0);
    instance.velocity.x = 2000;
    expectSteps(instance, {{2000, 0, 0}, {4000, 0, 0}});
}

TEST_F(BodyTest, JustDiedIsLeftToScriptsAndDamageToTheHitPass) {
    cells({"..", "##"});
    ActorInstance& instance = square("", 0, 0);
    instance.stateFlags = STATE_JUST_DIED | STATE_JUST_RECEIVED_DAMAGE | STATE_SLIDING;
    update(instance);
    EXPECT_EQ(instance.stateFlags, STATE_JUST_DIED | kLanded);
}

struct LimitCase {
    const char* what;
    AxisLimits x;
    int32_t start;
    int32_t velocity;
    const char* box; // sprite lines
    int32_t expected;
};

TEST_F(BodyTest, MovementLimitsHoldBodiesByTheirBoxAndOthersByTheirPosition) {
    const char* box = "            COLLISIONBOX: ((4,0),(12,16))\n";
    const LimitCase cases[] = {
        // x in [10, 100) pixels: the box (pixels 4 to 12) stops with its right edge at 100.
        {"body right", {true, true, 10, 100}, 5000, 1000, box, (100 - 12) * 60},
        {"body left", {true, true, 10, 100}, 1000, -1000, box, (10 - 4) * 60},
        // A point stays on the last pixel inside: 99 pixels and 59/60.
        {"point right", {true, true, 10, 100}, 5000, 1000, "", 100 * 60 - 1},
        {"point left", {true, true, 10, 100}, 1000, -1000, "", 10 * 60},
        // Narrower than the box: its low edge sits on the lower limit.
        {"narrow", {true, true, 10, 12}, 3000, 0, box, (10 - 4) * 60},
        // An open side limits nothing.
        {"open high", {true, false, 10, 0}, 5000, 1000, box, 6000},
        {"open low", {false, true, 0, 100}, 1000, -2000, box, -1000},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.what);
        world = BodyWorld{};
        world.limits[0] = c.x;
        world_ = &world;
        ActorInstance& instance = body(c.box, "", c.start, 0);
        instance.velocity.x = c.velocity;
        update(instance);
        EXPECT_EQ(instance.position.x, c.expected);
        const bool held = c.expected != c.start + c.velocity;
        EXPECT_EQ(instance.velocity.x, held ? 0 : c.velocity);
    }
}

TEST_F(BodyTest, AnIdleActionRequiringGroundStartsOnceTheBodyLands) {
    cells({"..", "..", "##"});
    world.gravity = 200;
    ActorObject& actor =
        readActor("    SPRITES:\n"
                  "        S:\n            PATH: red.png\n"
                  "            COLLISIONBOX: ((0,0),(16,16))\n"
                  "    ANIMATION_SEQUENCES:\n        SHOW:\n"
                  "            S: REPEAT\n"
                  "    ACTIONS:\n"
                  "        STAND:\n            TYPE: IDLE\n"
                  "            REQUIREMENTS: ON_GROUND\n"
                  "            ANIMATION:\n                SHOW: REPEAT\n"
                  "        FALL:\n            TYPE: IDLE\n"
                  "            INTERRUPTION:\n                CONDITION: ON_GROUND\n"
                  "            ANIMATION:\n                SHOW: REPEAT\n");
    ActorInstance& instance = makeInstance(actor, DIRECTION_RIGHT);
    // 200, 600, then 1200 would pass the ground's contact at 960: landed in update 3; the
    // next update FALL is interrupted and STAND, ready now, takes over.
    const char* running[] = {"FALL", "FALL", "FALL", "STAND", "STAND"};
    for (const char* name : running) {
        SCOPED_TRACE(name);
        update(instance);
        EXPECT_EQ(this->running(instance), name);
    }
    EXPECT_EQ(instance.position.y, 960);
}

} // namespace
} // namespace qm::test
