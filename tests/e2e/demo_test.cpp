// The bundled content (content/common and the demo game MEADOW) as the build ships it:
// it passes --check, and under injected keys its two characters move as their actions'
// motion rules say. Expected places are computed here from those rules and from the
// positions the demo's definitions give; the colors are those tools/make_art.py paints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/engine_run.h"
#include "e2e/screenshot.h"

namespace qm::test {
namespace {

constexpr int kScale = 3;
constexpr int kSubpixels = 60; // positions are kept in sixtieths of a pixel

// The camera: MEADOW's INIT puts it at map pixel 384 (view x 384 * 3 - 8 tiles * 16 * 3 =
// 768 window pixels) and an installed script that waits 30 updates (frames 2 to 31) moves
// it to 128, where the view is (0, 0). From frame 32 on it glides 16 window pixels a
// frame, so it has arrived when frame 31 + 768 / 16 is drawn. Later frames show the map
// from its top-left corner at the window's.
constexpr int kCameraSettled = 31 + 768 / 16;
constexpr int kFirstPress = 100;
static_assert(kFirstPress > kCameraSettled);

// Colors of the sprites.
constexpr uint32_t kShirt = 0xFFCE3E3A; // HERO's shirt
constexpr uint32_t kSkin = 0xFFF4C498;
constexpr uint32_t kFur = 0xFFFAFAF6; // BUNNY

// Where instances.txt puts them (map pixels, the sprite's top-left corner).
constexpr int kRobinX = 40, kRobinY = 152;
constexpr int kCloverX = 96, kCloverY = 160;

// An action that pushes up when it starts, pulls down by `pull` every update it runs and
// stops when it ends after `updates` updates; with `forward` horizontal velocity while
// it runs.
struct Leap {
    int push;
    int pull;
    int updates;
    int forward;
};
constexpr Leap kJump{310, 20, 30, 0};
constexpr Leap kHighJump{410, 20, 40, 0};
constexpr Leap kHop{255, 30, 16, 90};

struct Offset {
    int x = 0, y = 0; // sixtieths of a pixel
};

// The offset after the leap has run for k updates: velocity takes the pull, then the
// position takes the velocity.
Offset leapAfter(const Leap& leap, int k) {
    Offset offset;
    int velocity = -leap.push;
    for (int i = 0; i < std::min(k, leap.updates); ++i) {
        velocity += leap.pull;
        offset.y += velocity;
        offset.x += leap.forward;
    }
    return offset;
}

// The map pixel of a sprite edge that started at start and moved by subpixels.
int pixelOf(int start, int subpixels) {
    return (start * kSubpixels + subpixels) / kSubpixels;
}

// The color of map pixel (x, y) in the last frame: the camera shows the map from (0, 0).
uint32_t mapPixel(const Shot& shot, int x, int y) {
    return shot.at(x * kScale + 1, y * kScale + 1);
}

class DemoTest : public ::testing::Test {
  protected:
    void TearDown() override {
        if (!run.dir.empty()) std::filesystem::remove_all(run.dir);
    }
    void play(const std::string& input, int frames) {
        if (!run.dir.empty()) std::filesystem::remove_all(run.dir);
        run = runEngineBinary(QM_CONTENT_DIR,
                              {"--frames", std::to_string(frames), "--unpaced", "--input",
                               "input.txt", "--screenshot", "shot.png"},
                              {{"input.txt", input}});
    }
    EngineRun run;
};

TEST_F(DemoTest, TheBundledContentPassesTheCheck) {
    run = runEngineBinary(QM_CONTENT_DIR, {"--check"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "ok COMMONS\nok MEADOW\n");
    EXPECT_EQ(run.err, "");
}

// HERO's pictures: row 10 is the shirt, 7 pixels wide, starting at column 5 facing right
// and at column 4 facing left (the mirror image); the jumping picture's shirt is wider.
// Row 9 has skin at column 8 in all of them.
constexpr int kShirtRight = 5, kShirtLeft = 4;

void expectRobinAt(const Shot& shot, int x, int y, int shirt, bool standing) {
    for (int column = shirt; column < shirt + 7; ++column)
        EXPECT_EQ(mapPixel(shot, x + column, y + 10), kShirt)
            << "column " << column << " of the shirt at " << x << "," << y;
    EXPECT_EQ(mapPixel(shot, x + 8, y + 9), kSkin);
    if (standing) {
        EXPECT_NE(mapPixel(shot, x + shirt - 1, y + 10), kShirt);
        EXPECT_NE(mapPixel(shot, x + shirt + 7, y + 10), kShirt);
    }
}

TEST_F(DemoTest, PlayerOneWalksRobinWhileTheArrowIsHeld) {
    // The arrow is held from frame 100 to frame 119: the walk moves ROBIN 90 sixtieths
    // forward in each of those 20 updates and stops when it ends in the next; ROBIN then
    // stands facing the way it walked.
    struct Case {
        const char* key;
        int forward; // +1 right, -1 left
        int shirt;
    };
    for (const Case& c : {Case{"RIGHT", 1, kShirtRight}, Case{"LEFT", -1, kShirtLeft}}) {
        SCOPED_TRACE(c.key);
        const int held = 119 - kFirstPress + 1;
        play(std::string("100 keydown ") + c.key + "\n119 keyup " + c.key + "\n", 130);
        ASSERT_EQ(run.status, 0) << run.err;
        Shot shot(run.dir + "/shot.png");
        ASSERT_NE(shot.surface, nullptr);
        const int x = pixelOf(kRobinX, c.forward * 90 * held);
        EXPECT_EQ(x, kRobinX + c.forward * 30);
        expectRobinAt(shot, x, kRobinY, c.shirt, true);
        for (int column = kShirtRight; column < kShirtRight + 7; ++column)
            EXPECT_NE(mapPixel(shot, kRobinX + column, kRobinY + 10), kShirt);
    }
}

TEST_F(DemoTest, ZJumpsAndDownThenZJumpsHigherBothLandingWhereTheyStarted) {
    struct Case {
        const char* what;
        const char* input;
        int start; // the update the jump starts in
        const Leap& leap;
    };
    const Case cases[] = {
        {"HOP", "100 keydown Z\n101 keyup Z\n", 100, kJump},
        {"LEAP", "100 keydown DOWN\n101 keyup DOWN\n105 keydown Z\n106 keyup Z\n", 105, kHighJump},
    };
    for (const Case& c : cases) {
        for (int k : {1, c.leap.updates / 2, c.leap.updates - 1, c.leap.updates + 5}) {
            SCOPED_TRACE(std::string(c.what) + " after " + std::to_string(k) + " updates");
            play(c.input, c.start + k - 1);
            ASSERT_EQ(run.status, 0) << run.err;
            Shot shot(run.dir + "/shot.png");
            ASSERT_NE(shot.surface, nullptr);
            const int y = pixelOf(kRobinY, leapAfter(c.leap, k).y);
            if (k > c.leap.updates) {
                EXPECT_EQ(y, kRobinY);
            }
            expectRobinAt(shot, kRobinX, y, kShirtRight, k > c.leap.updates);
        }
    }
}

TEST_F(DemoTest, PlayerTwoHopsCloverOneHopPerPress) {
    // D is player 2's RIGHT: one HOP_RIGHT of 16 updates, forward and up and down again;
    // it ends in the 17th, where CLOVER sits down facing right.
    for (int k : {8, 16, 20}) {
        SCOPED_TRACE(k);
        play("100 keydown D\n101 keyup D\n", kFirstPress + k - 1);
        ASSERT_EQ(run.status, 0) << run.err;
        Shot shot(run.dir + "/shot.png");
        ASSERT_NE(shot.surface, nullptr);
        const Offset offset = leapAfter(kHop, k);
        const int x = pixelOf(kCloverX, offset.x), y = pixelOf(kCloverY, offset.y);
        // Hopping, the body fills row 9 from column 1 to 11; sitting, row 12 from 2 to 10.
        const int row = k <= kHop.updates ? 9 : 12;
        for (int column = 3; column <= 8; ++column)
            EXPECT_EQ(mapPixel(shot, x + column, y + row), kFur) << column;
        if (k >= kHop.updates) {
            EXPECT_EQ(x, kCloverX + 24);
            EXPECT_EQ(y, kCloverY);
        }
    }
}

} // namespace
} // namespace qm::test
