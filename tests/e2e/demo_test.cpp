// The bundled content (content/common and the demo game MEADOW) as the build ships it: it
// passes --check; MAIN_MENU is drawn where its definition puts its mints and starts the
// game by key or by mouse; the game's start menu saves the typed name with Storage and
// offers it again in the next run; under injected keys the two characters move as their
// actions' motion rules say, each screen's camera following its player; and nothing moves
// while the game is paused. Expected places are computed here from those rules and from
// the positions and colors the definitions give (sprite colors are those
// tools/make_art.py paints, glyphs those of tools/font/glyphs.txt).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/engine_run.h"
#include "e2e/screenshot.h"

namespace qm::test {
namespace {

constexpr int kScale = 3;
constexpr int kSubpixels = 60; // positions are kept in sixtieths of a pixel

uint32_t argb(int r, int g, int b) {
    return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// Colors of the sprites.
constexpr uint32_t kShirt = 0xFFCE3E3A; // HERO's shirt
constexpr uint32_t kSkin = 0xFFF4C498;
constexpr uint32_t kFur = 0xFFFAFAF6; // BUNNY

// Where instances.txt puts them (map pixels, the sprite's top-left corner).
constexpr int kRobinX = 56, kRobinY = 152;
constexpr int kCloverX = 96, kCloverY = 160;

// The keys that reach the game: ENTER presses MAIN_MENU's first button (MEADOW's, selected
// when the menu starts) and ESCAPE skips the game's start menu. The game is still when the
// players' keys start, at kFirstPress.
constexpr const char* kToTheGame =
    "2 keydown ENTER\n3 keyup ENTER\n5 keydown ESCAPE\n6 keyup ESCAPE\n";
constexpr int kFirstPress = 100;

// The split: two screens side by side, each half the 256-pixel-wide picture. A screen's
// camera puts its target's top-left corner at its tracker point and moves its view
// (window pixels) at most kStep a frame on each axis; then the map's camera bounds, the
// meadow's 32 tiles across, keep the view's left edge within [0, 32 x 16 x 3 - 384].
struct Camera {
    int pointX, pointY; // picture pixels
    int screenLeft;     // window pixels
};
constexpr Camera kRobinCamera{56, 152, 0};
constexpr Camera kCloverCamera{56, 160, 128 * kScale};
constexpr int kStep = 6;
constexpr int kScreenWidth = 128 * kScale;
constexpr int kLowestView = 0;
constexpr int kHighestView = 32 * 16 * kScale - kScreenWidth;

struct Point {
    int x = 0, y = 0;
};

Point goalOf(const Camera& camera, Point target) {
    return {(target.x - camera.pointX) * kScale, (target.y - camera.pointY) * kScale};
}

Point bounded(Point view) {
    return {std::clamp(view.x, kLowestView, kHighestView), view.y};
}

int easeToward(int view, int goal) {
    return view < goal ? std::min(view + kStep, goal) : std::max(view - kStep, goal);
}

// The camera's view when frame `last` is drawn, the target being at position(frame) after
// each frame's update: still (and the view on its goal) before kFirstPress.
Point viewAt(const Camera& camera, int last, const std::function<Point(int)>& position) {
    Point view = bounded(goalOf(camera, position(kFirstPress - 1)));
    for (int frame = kFirstPress; frame <= last; ++frame) {
        Point goal = goalOf(camera, position(frame));
        view = bounded({easeToward(view.x, goal.x), easeToward(view.y, goal.y)});
    }
    return view;
}

// A screen as one frame shows it: where map pixels land in the window.
struct ScreenView {
    const Shot& shot;
    const Camera& camera;
    Point view;
    // Whether the map pixels from x to x + width lie within this screen (clear of the
    // line between the screens).
    bool shows(int x, int width) const {
        int left = x * kScale - view.x, right = (x + width) * kScale - view.x;
        return left >= 0 && right <= kScreenWidth - 2 * kScale;
    }
    uint32_t at(int x, int y) const {
        return shot.at(camera.screenLeft + x * kScale - view.x + 1, y * kScale - view.y + 1);
    }
};

// A leap from the ground: the action's start pushes up, the map's gravity `pull` adds to
// the velocity in every update after the first (standing, the body takes none), and the
// body lands where it took off after `updates` updates (push and pull are chosen so that
// it lands exactly); `forward` is the horizontal velocity while the action runs.
struct Leap {
    int push;
    int pull;
    int updates;
    int forward;
};
constexpr Leap kJump{310, 20, 32, 0};
constexpr Leap kHighJump{410, 20, 42, 0};
constexpr Leap kHop{240, 20, 25, 90};

struct Offset {
    int x = 0, y = 0; // sixtieths of a pixel
};

// The offset after the leap has run for k updates: velocity takes the pull (from the
// second update on), then the position takes the velocity.
Offset leapAfter(const Leap& leap, int k) {
    Offset offset;
    int velocity = -leap.push;
    for (int i = 0; i < std::min(k, leap.updates); ++i) {
        if (i > 0) velocity += leap.pull;
        offset.y += velocity;
        offset.x += leap.forward;
    }
    return offset;
}

// The map pixel of a sprite edge that started at start and moved by subpixels.
int pixelOf(int start, int subpixels) {
    return (start * kSubpixels + subpixels) / kSubpixels;
}

Point leapPosition(Point start, const Leap& leap, int firstUpdate, int frame) {
    Offset offset = leapAfter(leap, std::max(0, frame - firstUpdate + 1));
    return {pixelOf(start.x, offset.x), pixelOf(start.y, offset.y)};
}

class DemoTest : public ::testing::Test {
  protected:
    void play(const std::string& input, int frames,
              std::vector<std::pair<std::string, std::string>> files = {}) {
        files.emplace_back("input.txt", input);
        run = runEngineBinary(QM_CONTENT_DIR,
                              {"--frames", std::to_string(frames), "--unpaced", "--input",
                               "input.txt", "--screenshot", "shot.png"},
                              files);
    }
    // Plays and reads the last frame; null (with the failure reported) when either failed.
    std::unique_ptr<Shot> shoot(const std::string& input, int frames) {
        play(input, frames);
        EXPECT_EQ(run.status, 0) << run.err;
        auto shot = std::make_unique<Shot>(run.dir + "/shot.png");
        if (run.status != 0 || !shot->surface) return nullptr;
        return shot;
    }
    std::string savedName() const {
        std::ifstream file(run.dir + "/games/meadow/storage/name");
        std::stringstream contents;
        contents << file.rdbuf();
        return file ? contents.str() : "(none)";
    }
    EngineRun run;
};

TEST_F(DemoTest, TheBundledContentPassesTheCheck) {
    run = runEngineBinary(QM_CONTENT_DIR, {"--check"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "ok COMMONS\nok MEADOW\n");
    EXPECT_EQ(run.err, "");
}

// MAIN_MENU's colors and places (menus.txt, in picture pixels).
const uint32_t kMenuBackground = argb(28, 36, 64);
const uint32_t kButtonActive = argb(250, 206, 92), kButtonInactive = argb(58, 76, 124);
const uint32_t kBorderActive = argb(255, 255, 255), kBorderInactive = argb(16, 20, 40);
constexpr int kButtonLeft = 68, kButtonRight = 188, kButtonHeight = 18;
constexpr int kMeadowTop = 68;                // the first game's button
constexpr int kQuitTop = kMeadowTop + 24 + 8; // moved below the one game's button

uint32_t menuPixel(const Shot& shot, int x, int y) {
    return shot.at(x * kScale + 1, y * kScale + 1);
}

// A button: its background just inside the corners and its 1-pixel border just outside.
void expectButton(const Shot& shot, int top, uint32_t background, uint32_t border) {
    const int bottom = top + kButtonHeight;
    for (auto [x, y] : {Point{kButtonLeft, top}, Point{kButtonRight - 1, top},
                        Point{kButtonLeft, bottom - 1}, Point{kButtonRight - 1, bottom - 1}})
        EXPECT_EQ(menuPixel(shot, x, y), background) << x << "," << y;
    for (auto [x, y] : {Point{kButtonLeft - 1, top + 5}, Point{kButtonRight, top + 5},
                        Point{kButtonLeft + 30, top - 1}, Point{kButtonLeft + 30, bottom}})
        EXPECT_EQ(menuPixel(shot, x, y), border) << x << "," << y;
    EXPECT_EQ(menuPixel(shot, kButtonLeft - 2, top + 5), kMenuBackground);
}

// The rows of a character's art in tools/font/glyphs.txt ('#' inked).
std::vector<std::string> glyphArt(char character) {
    std::ifstream art(std::string(QM_CONTENT_DIR) + "/../tools/font/glyphs.txt");
    std::vector<std::string> rows;
    std::string line;
    bool inside = false;
    while (std::getline(art, line)) {
        if (line.rfind("char ", 0) == 0) {
            if (inside) break;
            inside = line == std::string("char ") + character;
        } else if (inside && !line.empty() && line[0] != ';') {
            rows.push_back(line);
        }
    }
    return rows;
}

// The title QUILLMERE in LARGE_FONT (12 x 20 glyphs, the art at twice its size) is
// centred in its 256-pixel-wide label 24 pixels from the top with a 4-pixel margin: its
// first glyph starts at (256 - 9 * 12) / 2 = 74.
TEST_F(DemoTest, MainMenuShowsTheTitleAButtonPerGameAndQuit) {
    auto shot = shoot("", 3);
    ASSERT_TRUE(shot);
    expectButton(*shot, kMeadowTop, kButtonActive, kBorderActive);
    expectButton(*shot, kQuitTop, kButtonInactive, kBorderInactive);

    const std::vector<std::string> q = glyphArt('Q');
    ASSERT_EQ(q.size(), 7u);
    const uint32_t ink = argb(250, 206, 92);
    const int left = (256 - 9 * 12) / 2, top = 24 + 4;
    for (int row = 0; row < 7; ++row) {
        for (int column = 0; column < 5; ++column) {
            SCOPED_TRACE(std::to_string(column) + "," + std::to_string(row));
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    EXPECT_EQ(menuPixel(*shot, left + 2 * column + dx, top + 2 * row + dy),
                              q[row][column] == '#' ? ink : kMenuBackground);
        }
    }
}

// The mouse selects the button it moves over; a click on the game's button starts the
// game, whose start menu then shows its INPUT (menus.txt of MEADOW: the menu at (40, 56),
// the input 16 and 38 pixels into it, 144 x 18, white while selected).
TEST_F(DemoTest, TheMouseSelectsAndPressesMainMenuButtons) {
    auto window = [](int picture) { return std::to_string(picture * kScale + 4); };
    {
        // A frame reads the pointer before its events: the move shows in the next frame.
        const std::string quit = window(kButtonLeft + 10) + " " + window(kQuitTop + 5);
        auto shot = shoot("2 mousemove " + quit + "\n3 mousemove " + quit + "\n", 4);
        ASSERT_TRUE(shot);
        expectButton(*shot, kMeadowTop, kButtonInactive, kBorderInactive);
        expectButton(*shot, kQuitTop, kButtonActive, kBorderActive);
    }
    auto shot = shoot("2 mousemove " + window(kButtonLeft + 10) + " " + window(kMeadowTop + 5) +
                          "\n3 mousedown left\n4 mouseup left\n",
                      10);
    ASSERT_TRUE(shot);
    const int inputLeft = 40 + 16, inputTop = 56 + 38;
    for (auto [x, y] : {Point{inputLeft + 1, inputTop + 1}, Point{inputLeft + 143, inputTop + 17}})
        EXPECT_EQ(menuPixel(*shot, x, y), argb(236, 240, 250)) << x << "," << y;
}

// HERO's pictures: row 10 is the shirt, 7 pixels wide, starting at column 5 facing right
// and at column 4 facing left (the mirror image); the jumping picture's shirt is wider.
// Row 9 has skin at column 8 in all of them.
constexpr int kShirtRight = 5, kShirtLeft = 4;

// ROBIN at map pixel (x, y) on a screen that shows it.
void expectRobinAt(const ScreenView& screen, Point at, int shirt, bool standing) {
    for (int column = shirt; column < shirt + 7; ++column)
        EXPECT_EQ(screen.at(at.x + column, at.y + 10), kShirt)
            << "column " << column << " of the shirt at " << at.x << "," << at.y;
    EXPECT_EQ(screen.at(at.x + 8, at.y + 9), kSkin);
    if (standing) {
        EXPECT_NE(screen.at(at.x + shirt - 1, at.y + 10), kShirt);
        EXPECT_NE(screen.at(at.x + shirt + 7, at.y + 10), kShirt);
    }
}

// ROBIN on every screen that shows all of it; its own screen always does.
void expectRobinOnScreens(const Shot& shot, int last, const std::function<Point(int)>& robin,
                          const std::function<Point(int)>& clover, int shirt, bool standing) {
    const Point at = robin(last);
    ScreenView own{shot, kRobinCamera, viewAt(kRobinCamera, last, robin)};
    ASSERT_TRUE(own.shows(at.x, 16)) << at.x;
    {
        SCOPED_TRACE("ROBIN's screen");
        expectRobinAt(own, at, shirt, standing);
    }
    ScreenView other{shot, kCloverCamera, viewAt(kCloverCamera, last, clover)};
    if (other.shows(at.x, 16)) {
        SCOPED_TRACE("CLOVER's screen");
        expectRobinAt(other, at, shirt, standing);
    }
}

Point robinAtRest(int) {
    return {kRobinX, kRobinY};
}
Point cloverAtRest(int) {
    return {kCloverX, kCloverY};
}

TEST_F(DemoTest, PlayerOneWalksRobinWhileTheArrowIsHeldAndItsCameraFollows) {
    // The arrow is held from frame 100 to frame 119: the walk moves ROBIN 90 sixtieths
    // forward in each of those 20 updates and stops when it ends in the next; ROBIN then
    // stands facing the way it walked. Its camera keeps up with a walk (at most 2 pixels
    // a frame), so ROBIN ends in the middle of its screen with the meadow moved under it.
    struct Case {
        const char* key;
        int forward; // +1 right, -1 left
        int shirt;
    };
    for (const Case& c : {Case{"RIGHT", 1, kShirtRight}, Case{"LEFT", -1, kShirtLeft}}) {
        SCOPED_TRACE(c.key);
        const int held = 119 - kFirstPress + 1;
        auto shot = shoot(
            std::string(kToTheGame) + "100 keydown " + c.key + "\n119 keyup " + c.key + "\n", 130);
        ASSERT_TRUE(shot);
        auto robin = [&](int frame) {
            int updates = std::clamp(frame - kFirstPress + 1, 0, held);
            return Point{pixelOf(kRobinX, c.forward * 90 * updates), kRobinY};
        };
        EXPECT_EQ(robin(130).x, kRobinX + c.forward * 30);
        // Walking left, the camera stops at the meadow's left edge.
        EXPECT_EQ(viewAt(kRobinCamera, 130, robin).x, std::max(0, c.forward * 30 * kScale));
        expectRobinOnScreens(*shot, 130, robin, cloverAtRest, c.shirt, true);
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
        auto robin = [&](int frame) {
            return leapPosition({kRobinX, kRobinY}, c.leap, c.start, frame);
        };
        for (int k : {1, c.leap.updates / 2, c.leap.updates - 1, c.leap.updates + 5}) {
            SCOPED_TRACE(std::string(c.what) + " after " + std::to_string(k) + " updates");
            const int last = c.start + k - 1;
            auto shot = shoot(std::string(kToTheGame) + c.input, last);
            ASSERT_TRUE(shot);
            if (k > c.leap.updates) {
                EXPECT_EQ(robin(last).y, kRobinY);
            }
            expectRobinOnScreens(*shot, last, robin, cloverAtRest, kShirtRight, k > c.leap.updates);
        }
    }
}

TEST_F(DemoTest, PlayerTwoHopsCloverOneHopPerPressAndItsCameraFollows) {
    // D is player 2's RIGHT: one HOP_RIGHT, forward and up and down again, landing in its
    // 25th update; it ends in the 26th, where CLOVER sits down facing right.
    auto clover = [](int frame) {
        return leapPosition({kCloverX, kCloverY}, kHop, kFirstPress, frame);
    };
    for (int k : {8, 25, 30}) {
        SCOPED_TRACE(k);
        const int last = kFirstPress + k - 1;
        auto shot = shoot(std::string(kToTheGame) + "100 keydown D\n101 keyup D\n", last);
        ASSERT_TRUE(shot);
        const Point at = clover(last);
        // Hopping, the body fills row 9 from column 1 to 11; sitting, row 12 from 2 to 10.
        const int row = k <= kHop.updates ? 9 : 12;
        ScreenView own{*shot, kCloverCamera, viewAt(kCloverCamera, last, clover)};
        ScreenView other{*shot, kRobinCamera, viewAt(kRobinCamera, last, robinAtRest)};
        ASSERT_TRUE(own.shows(at.x, 16));
        for (const ScreenView* screen : {&own, &other}) {
            if (!screen->shows(at.x, 16)) continue;
            for (int column = 3; column <= 8; ++column)
                EXPECT_EQ(screen->at(at.x + column, at.y + row), kFur) << column;
        }
        if (k >= kHop.updates) {
            EXPECT_EQ(at.x, kCloverX + 25 * 90 / kSubpixels);
            EXPECT_EQ(at.y, kCloverY);
        }
    }
}

// Two pads play the demo: pad 1's A starts the game from MAIN_MENU and pad 2's B skips its
// start menu, as ENTER and ESCAPE do. Then each pad moves only its player's character:
// pad 1's d-pad held walks ROBIN exactly as the arrow key does while CLOVER stays, and a
// press of pad 2's RIGHT hops CLOVER exactly as D does while ROBIN stays.
TEST_F(DemoTest, TwoPadsEachMoveOnlyTheirOwnCharacter) {
    const std::string toTheGame = "1 padadd 1\n1 padadd 2\n2 paddown 1 PAD_A\n3 padup 1 PAD_A\n"
                                  "5 paddown 2 PAD_B\n6 padup 2 PAD_B\n";
    {
        SCOPED_TRACE("pad 1 walks ROBIN");
        const int held = 119 - kFirstPress + 1;
        auto shot = shoot(toTheGame + "100 paddown 1 PAD_RIGHT\n119 padup 1 PAD_RIGHT\n", 130);
        ASSERT_TRUE(shot);
        auto robin = [&](int frame) {
            int updates = std::clamp(frame - kFirstPress + 1, 0, held);
            return Point{pixelOf(kRobinX, 90 * updates), kRobinY};
        };
        EXPECT_EQ(robin(130).x, kRobinX + 30);
        // ROBIN shows on CLOVER's screen too, where the view is still that of a CLOVER
        // at rest.
        ScreenView other{*shot, kCloverCamera, viewAt(kCloverCamera, 130, cloverAtRest)};
        ASSERT_TRUE(other.shows(robin(130).x, 16));
        expectRobinOnScreens(*shot, 130, robin, cloverAtRest, kShirtRight, true);
    }
    {
        SCOPED_TRACE("pad 2 hops CLOVER");
        const int last = kFirstPress + 30 - 1;
        auto shot = shoot(toTheGame + "100 paddown 2 PAD_RIGHT\n101 padup 2 PAD_RIGHT\n", last);
        ASSERT_TRUE(shot);
        auto clover = [](int frame) {
            return leapPosition({kCloverX, kCloverY}, kHop, kFirstPress, frame);
        };
        const Point at = clover(last);
        EXPECT_EQ(at.x, kCloverX + 25 * 90 / kSubpixels);
        ScreenView own{*shot, kCloverCamera, viewAt(kCloverCamera, last, clover)};
        ASSERT_TRUE(own.shows(at.x, 16));
        for (int column = 3; column <= 8; ++column)
            EXPECT_EQ(own.at(at.x + column, at.y + 12), kFur) << column;
        expectRobinOnScreens(*shot, last, robinAtRest, clover, kShirtRight, true);
    }
}

// RIGHT held from frame 100 to 211 walks ROBIN 112 updates, to pixel 224, where its hurt
// box (columns 3 to 12) first meets the hit box of the thorns at (232, 160) (columns 4 to
// 27 of the bush): BUNNY's and HERO's HIT_SCRIPT throws it up at 360 a frame. It stands
// again (the walk ended), takes no gravity in its first update off the ground and 20 in
// each after, passes up through the ledge over the thorns (row 8, top at pixel 128) and
// lands on it coming down, its top at 128 - 24.
TEST_F(DemoTest, ThornsThrowRobinUpAndItLandsOnTheLedgeAbove) {
    constexpr int kHitFrame = 211;
    constexpr int kLedgeTop = 128 - 24;
    auto robin = [](int frame) {
        const int walked = std::clamp(frame - kFirstPress + 1, 0, kHitFrame - kFirstPress + 1);
        Point at{pixelOf(kRobinX, 90 * walked), kRobinY};
        int offset = 0, velocity = -360;
        for (int j = 1; j <= frame - kHitFrame; ++j) {
            if (j > 1) velocity += 20;
            offset += velocity;
            if (velocity > 0 && kRobinY * kSubpixels + offset >= kLedgeTop * kSubpixels) {
                offset = (kLedgeTop - kRobinY) * kSubpixels;
                break;
            }
        }
        at.y = pixelOf(kRobinY, offset);
        return at;
    };
    for (int j : {1, 18, 40}) {
        SCOPED_TRACE(j);
        const int last = kHitFrame + j;
        auto shot = shoot(std::string(kToTheGame) + "100 keydown RIGHT\n211 keyup RIGHT\n", last);
        ASSERT_TRUE(shot);
        expectRobinOnScreens(*shot, last, robin, cloverAtRest, kShirtRight, true);
    }
}

// ESCAPE in frame 110 pauses the game after 11 updates of ROBIN's jump: PAUSE_MENU opens
// with Resume selected, and the game stands still under it (player 2's D in frame 120 does
// nothing). ENTER in frame 150 resumes: from frame 151 the jump goes on where it stopped.
TEST_F(DemoTest, PausingStopsTheGameAndResumingGoesOnFromThere) {
    const std::string keys = std::string(kToTheGame) +
                             "100 keydown Z\n101 keyup Z\n110 keydown ESCAPE\n111 keyup ESCAPE\n"
                             "120 keydown D\n121 keyup D\n150 keydown ENTER\n151 keyup ENTER\n";
    auto updatesBy = [](int frame) {
        if (frame <= 110) return frame - kFirstPress + 1;
        return frame <= 150 ? 11 : frame - 139;
    };
    auto robin = [&](int frame) {
        return leapPosition({kRobinX, kRobinY}, kJump, kFirstPress,
                            kFirstPress + updatesBy(frame) - 1);
    };
    for (int last : {112, 149, 160, 190}) {
        SCOPED_TRACE(last);
        auto shot = shoot(keys, last);
        ASSERT_TRUE(shot);
        expectRobinOnScreens(*shot, last, robin, cloverAtRest, kShirtRight, last == 190);
        // CLOVER sits facing left: row 12 of the mirrored picture is fur from 5 to 13.
        ScreenView clover{*shot, kCloverCamera, viewAt(kCloverCamera, last, cloverAtRest)};
        for (int column = 5; column <= 13; ++column)
            EXPECT_EQ(clover.at(kCloverX + column, kCloverY + 12), kFur) << column;
        // PAUSE_MENU at (64, 32), Resume 12 and 30 pixels into it, 104 x 18.
        const bool paused = last < 150;
        EXPECT_EQ(menuPixel(*shot, 64 + 13, 32 + 31) == kButtonActive, paused);
    }
}

// The start menu's INPUT takes the typed name and ENTER saves it in the game's storage
// folder; the next run (with that folder) greets the player by it and offers it again, so
// ENTER alone keeps it.
TEST_F(DemoTest, TheTypedNameIsSavedAndReadBackInTheNextRun) {
    play("2 keydown ENTER\n3 keyup ENTER\n6 text Ada\n8 keydown ENTER\n9 keyup ENTER\n", 20);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    const std::string saved = savedName();
    EXPECT_EQ(saved, "Ada");

    play("2 keydown ENTER\n3 keyup ENTER\n8 keydown ENTER\n9 keyup ENTER\n", 20,
         {{"games/meadow/storage/name", saved}});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Welcome back, Ada\n");
    EXPECT_EQ(savedName(), "Ada");
}

} // namespace
} // namespace qm::test

namespace qm::test {
namespace {

// The sounds of the demo in the audio log, as "FRAME NAME" per sound started: MAIN_MENU's
// button is selected when the menu starts and pressed by ENTER in frame 2, which launches
// MEADOW with its music; both characters settle at once (CLOVER sits: LAND). In frame 100
// Z jumps (JUMP) and D hops (HOP); the hop's 16 updates end in the 17th, frame 116, where
// CLOVER sits down again.
TEST_F(DemoTest, TheDemoSoundsItsMenusJumpsHopsAndLandings) {
    std::vector<std::pair<std::string, std::string>> files = {{"input.txt", ""}};
    files[0].second = std::string(kToTheGame) + "100 keydown Z\n100 keydown D\n101 keyup Z\n"
                                                "101 keyup D\n";
    run = runEngineBinary(
        QM_CONTENT_DIR,
        {"--frames", "140", "--unpaced", "--input", "input.txt", "--audio-log", "audio.log"},
        files);
    ASSERT_EQ(run.status, 0) << run.err;
    std::ifstream log(run.dir + "/audio.log");
    std::vector<std::string> started;
    std::string frame, event, name, rest;
    bool music = false;
    while (log >> frame >> event >> name && std::getline(log, rest)) {
        if (event == "play") started.push_back(frame + " " + name);
        if (event == "music" && name == "MEADOW_TUNE") music = true;
    }
    EXPECT_TRUE(music);
    ASSERT_GE(started.size(), 5u);
    EXPECT_EQ(started[0], "1 MENU_MOVE");
    EXPECT_EQ(started[1], "2 MENU_PRESS");
    // CLOVER's hop pushes 240 up against a gravity of 20 from its second update: it is back
    // on the ground after n updates where 240n = 20n(n-1)/2, n = 25, and sits down (the
    // sound of its landing) 25 frames after the hop.
    EXPECT_EQ(std::vector<std::string>(started.end() - 3, started.end()),
              (std::vector<std::string>{"100 JUMP", "100 HOP", "125 LAND"}));
}

} // namespace
} // namespace qm::test
