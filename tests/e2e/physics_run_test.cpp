// Bodies in a running game: the engine binary on the "cameras" fixture with a game of its
// own. Map M (20 x 12 tiles, gravity 60) has SOLID tiles on row 10 at columns 0 and 3,
// a SOLID tile at (5,6) on a layer that does not move with the world (parallax 50) and a
// PLATFORM at (8,7); map N, which no screen shows, has a SOLID tile at (0,3). Falling from
// rest, a body is at 30 k (k + 1) in 1/60 pixel after k updates (velocities 60, 120, ...)
// until it meets a tile. MAIN_MENU launches the game in frame 1, so a run of F frames updates
// it F - 1 times.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "e2e/engine_run.h"
#include "e2e/screenshot.h"

namespace qm::test {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

constexpr int kScale = 3;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF008000;

constexpr const char* kTiles =
    "TILESET OBJECT\n[T]\n"
    "    WALL: images/blue.png\n    WALL:\n        SOLIDITY: SOLID\n"
    "    LEDGE: images/blue.png\n    LEDGE:\n        SOLIDITY: PLATFORM\n";

constexpr const char* kActors =
    "ACTOR OBJECT\n"
    "[BOX]\n"
    "    SPRITES:\n        LOOK:\n            PATH: images/red.png\n"
    "            COLLISIONBOX: ((0,0),(16,16))\n"
    "            HURTBOX: ((0,0),(16,16))\n"
    "    ANIMATION_SEQUENCES:\n        STILL:\n            LOOK: REPEAT\n"
    "    ACTIONS:\n        STAND:\n            TYPE: IDLE\n"
    "            ANIMATION:\n                STILL: REPEAT\n"
    "    HIT_SCRIPT: print('hit', self.name, (...).name, t)\n"
    "[SPIKE]\n"
    "    SPRITES:\n        LOOK:\n            PATH: images/blue.png\n"
    "            HITBOX: ((0,0),(16,16))\n"
    "    ANIMATION_SEQUENCES:\n        STILL:\n            LOOK: REPEAT\n"
    "    ACTIONS:\n        STAND:\n            TYPE: IDLE\n"
    "            ANIMATION:\n                STILL: REPEAT\n";

std::string instance(const char* name, const char* actor, int x, int y, const char* map) {
    return std::string("[") + name + "]\n    INSTANCE_OF: " + actor + "\n    POSITION: (" +
           std::to_string(x) + "," + std::to_string(y) + ")\n    IN_MAP: " + map + "\n";
}

std::string maps(const std::string& extraLines) {
    return "MAP OBJECT\n[M]\n    DIMENSIONS: (20x12)\n    GRAVITY: 60\n"
           "    BACKGROUND_COLOR: (0,128,0)\n" +
           extraLines +
           "    CANVAS:\n        TILES:\n"
           "            T WALL: (0,10,0)\n            T WALL: (3,10,0)\n"
           "            T WALL: (5,6,1)\n"
           "            T LEDGE: (8,7,0)\n"
           "        LAYERS:\n            FAR:\n                Z: 1\n"
           "                PARALLAX_SPEED: 50\n"
           "[N]\n    DIMENSIONS: (4x4)\n    GRAVITY: 60\n"
           "    CANVAS:\n        TILES:\n            T WALL: (0,3,0)\n";
}

// Where a body falling from rest is after k updates, in 1/60 pixel.
int fallen(int k) {
    return 30 * k * (k + 1);
}

class PhysicsRunTest : public ::testing::Test {
  protected:
    // gameLines end the GAME group, right after its SCREEN1 block.
    void start(const std::string& mapLines, const std::string& script, int frames,
               const std::string& gameLines = "", Files extra = {}) {
        Files files = {
            {"games/g/main.txt", "GAME OBJECT\n[G]\n"
                                 "    FILES: tiles.txt\n    FILES: maps.txt\n"
                                 "    FILES: actors.txt\n    FILES: instances.txt\n"
                                 "    FILES: test.lua\n"
                                 "    INIT_SCRIPT: t = 0 if init then init() end\n"
                                 "    ACTIVE_SCRIPT: t = t + 1 if active then active() end\n"
                                 "    SCREENS:\n        SCREEN1:\n            TRACKS: a\n" +
                                     gameLines},
            {"games/g/tiles.txt", kTiles},
            {"games/g/maps.txt", maps(mapLines)},
            {"games/g/actors.txt", kActors},
            {"games/g/instances.txt",
             "ACTOR INSTANCE\n" + instance("a", "BOX", 0, 0, "M") +
                 instance("b", "BOX", 80, 0, "M") + instance("c", "BOX", 128, 0, "M") +
                 instance("d", "BOX", 0, 0, "N") + instance("e", "BOX", 48, 0, "M") +
                 instance("s", "SPIKE", 48, 144, "M")},
            {"games/g/test.lua", script},
        };
        files.insert(files.end(), extra.begin(), extra.end());
        run = runEngineBinary(
            "cameras",
            {"--frames", std::to_string(frames), "--unpaced", "--screenshot", "shot.png"}, files);
    }
    EngineRun run;
};

TEST_F(PhysicsRunTest, BodiesStandOnTilesOfTheWorldsLayersInEveryMap) {
    start("",
          "function active() if t == 25 then "
          "for _, n in ipairs({'a', 'b', 'c', 'd'}) do local i = SearchWorld(n) "
          "print(n, i.position.x, i.position.y, i.flags) end end end\n",
          26);
    ASSERT_EQ(run.status, 0) << run.err;
    // a and d stand on row 10 and row 3; b falls past the tile of the slow layer and out of
    // the map; c stands on the platform's top, row 7.
    EXPECT_EQ(run.out, "hit\te\ts\t15\n"
                       "a\t0\t" +
                           std::to_string((160 - 16) * 60) +
                           "\t1\n"
                           "b\t" +
                           std::to_string(80 * 60) + "\t" + std::to_string(fallen(25)) +
                           "\t2\n"
                           "c\t" +
                           std::to_string(128 * 60) + "\t" + std::to_string((112 - 16) * 60) +
                           "\t1\n"
                           "d\t0\t" +
                           std::to_string((48 - 16) * 60) + "\t1\n");
}

TEST_F(PhysicsRunTest, AHurtBoxMeetingAHitBoxIsDamagedForOneUpdateAndHitOnce) {
    // e's bottom passes the spike's top (pixel 144) when its pixel y passes 128:
    // 30 k (k + 1) / 60 is 120 for k = 15 and 136 for k = 16. The hit script runs in that update's
    // map step, before the ACTIVE script counts it.
    start("",
          "function active() if math.floor(SearchWorld('e').flags / 8) % 2 == 1 then "
          "print('damaged', t) end end\n",
          40);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "hit\te\ts\t15\ndamaged\t16\n");
}

TEST_F(PhysicsRunTest, ScriptsReadAndWriteFlagsVelocityAndPosition) {
    start("",
          "function init() local a = SearchWorld('a') a.velocity = {x = 0, y = 120} "
          "a.position = {x = 0, y = 600} end\n"
          "function active() local a = SearchWorld('a') "
          "if t == 1 then print(a.position.x, a.position.y, a.velocity.x, a.velocity.y) end "
          "if t == 30 then a.flags = 34 print(a.flags) a.flags = 0 print(a.flags) "
          "a.flags = 32 a.velocity = {x = 0, y = -600} "
          "local keys = {} for k in pairs(a) do keys[#keys + 1] = k end print(#keys, keys[1]) end "
          "if t == 31 then print(a.flags, a.position.y) end end\n",
          32);
    ASSERT_EQ(run.status, 0) << run.err;
    // Update 1: from (0, 600) with velocity (0, 120) plus gravity. Update 30: standing (1), a
    // write keeps the engine's bits and takes JUST_DIED only. Update 31: the jump leaves the
    // ground (no gravity after standing), MIDAIR, JUST_DIED kept.
    EXPECT_EQ(run.out, "0\t780\t0\t180\nhit\te\ts\t15\n33\n1\n1\tname\n34\t" +
                           std::to_string((160 - 16) * 60 - 600) + "\n");
}

TEST_F(PhysicsRunTest, TheCameraKeepsInsideTheMapsCameraBounds) {
    // The camera would centre a (at x 0, y 144) in the 768 x 672 window; the bounds, 320 x
    // 192 pixels, keep the view's left edge at 0 and, lower than the view, its top at 0.
    start("    CAMERA_BOUNDS: ((0,0),(20,12))\n", "", 30);
    ASSERT_EQ(run.status, 0) << run.err;
    Shot shot(run.dir + "/shot.png");
    ASSERT_NE(shot.surface, nullptr);
    const int top = 144 * kScale;
    EXPECT_EQ(shot.at(0, top), kRed);
    EXPECT_EQ(shot.at(16 * kScale - 1, top + 16 * kScale - 1), kRed);
    EXPECT_EQ(shot.at(16 * kScale, top), kGreen);
    EXPECT_EQ(shot.at(0, top - 1), kGreen);
    EXPECT_EQ(shot.at(0, 160 * kScale), kBlue);
}

// LOOK puts a at the window's top-left corner while it is in the air, and at (100, 100)
// picture pixels otherwise. a lands in update 17 (30 k (k + 1) first reaches 8640 there).
TEST_F(PhysicsRunTest, ATrackerConditionSeesTheFollowedBodyInTheAir) {
    struct Case {
        int frames;
        int left, top; // window pixels of a's top-left corner
    };
    for (const Case& c : {Case{10, 0, 0}, Case{30, 100 * kScale, 100 * kScale}}) {
        SCOPED_TRACE(c.frames);
        start("", "", c.frames, "            CAMERA: LOOK\n    FILES: look.txt\n",
              {{"games/g/look.txt", "CAMERA OBJECT\n[LOOK]\n"
                                    "    DEFINITION_EASING:\n        INSTANT\n"
                                    "    POSITION_EASING:\n        INSTANT\n"
                                    "    POINT_TRACKER: IF (MIDAIR) (0 PIXELS, 0 PIXELS)\n"
                                    "    POINT_TRACKER: (100 PIXELS, 100 PIXELS)\n"}});
        ASSERT_EQ(run.status, 0) << run.err;
        Shot shot(run.dir + "/shot.png");
        ASSERT_NE(shot.surface, nullptr);
        EXPECT_EQ(shot.at(c.left, c.top), kRed);
        EXPECT_EQ(shot.at(c.left + 16 * kScale - 1, c.top + 16 * kScale - 1), kRed);
        EXPECT_EQ(shot.at(c.left + 16 * kScale, c.top), kGreen);
        if (c.left > 0) {
            EXPECT_EQ(shot.at(c.left - 1, c.top), kGreen);
        }
    }
}

} // namespace
} // namespace qm::test
