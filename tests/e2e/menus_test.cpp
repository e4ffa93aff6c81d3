// Menus run end to end: navigation, the mouse, text input, ESCAPE, the pause menu over a
// game, appearances seen from scripts, and what menus draw (pixels at computed places).
#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "e2e/engine_run.h"
#include "e2e/screenshot.h"

namespace qm::test {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

constexpr int kScale = 3; // the default window scale

// The fixture's COMMONS reads menus.txt (written by each test), DEFAULT_CAMERA, the tileset
// T (RED and BLUE 16 x 16 tiles) and the font F (8 x 8 glyphs without pictures).
class MenusTest : public ::testing::Test {
  protected:
    void start(const std::string& menus, std::vector<std::string> args, Files files = {}) {
        files.emplace_back("common/menus.txt", "MENU OBJECT\n" + menus);
        args.push_back("--unpaced");
        run = runEngineBinary("menus", args, files);
    }
    // Runs with injected input (the --input file's lines).
    void startWithInput(const std::string& menus, int frames, const std::string& input,
                        Files files = {}) {
        files.emplace_back("input.txt", input);
        start(menus, {"--frames", std::to_string(frames), "--input", "input.txt"}, files);
    }
    // Runs the menus for frames (after removing the previous run) and reads the screenshot
    // of the last frame; null when the run failed or wrote none.
    std::unique_ptr<Shot> screenshot(const std::string& menus, int frames) {
        start(menus, {"--frames", std::to_string(frames), "--screenshot", "shot.png"});
        EXPECT_EQ(run.status, 0) << run.err;
        auto shot = std::make_unique<Shot>(run.dir + "/shot.png");
        if (!shot->surface) shot.reset();
        return shot;
    }
    EngineRun run;
};

// A BUTTON named name at (x, y) game pixels, 20 x 20, printing its selection and, unless
// given another press script, its press.
std::string button(const std::string& name, int x, int y, const std::string& extra = "",
                   const std::string& press = "") {
    return "        " + name + ":\n" +
           "            TYPE: BUTTON\n"
           "            POSITION: (" +
           std::to_string(x) + " PIXELS, " + std::to_string(y) +
           " PIXELS)\n"
           "            DIMENSIONS: (20 PIXELS x 20 PIXELS)\n"
           "            SELECTION_SCRIPT: print('sel " +
           name +
           "')\n"
           "            PRESS_SCRIPT: " +
           (press.empty() ? "print('press " + name + "')" : press) + "\n" + extra;
}

TEST_F(MenusTest, DownWalksThreeButtonsAndWrapsToTheFarthest) {
    // Centres (10,10), (10,50), (10,90): the top one is selected at start.
    startWithInput("[MAIN_MENU]\n    MINTS:\n" + button("B1", 0, 0) + button("B2", 0, 40) +
                       button("B3", 0, 80),
                   8,
                   "2 keydown DOWN\n3 keyup DOWN\n4 keydown DOWN\n5 keyup DOWN\n"
                   "6 keydown DOWN\n7 keyup DOWN\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "sel B1\nsel B2\nsel B3\nsel B1\n");
}

// Any pad navigates: the d-pad, or the stick past its dead zone, once however long it is
// held; PAD_A presses like ENTER.
TEST_F(MenusTest, AnyPadsDirectionsWalkTheButtonsAndItsAPresses) {
    startWithInput("[MAIN_MENU]\n    MINTS:\n" + button("B1", 0, 0) + button("B2", 0, 40) +
                       button("B3", 0, 80),
                   9,
                   "1 padadd 1\n1 padadd 2\n"
                   "2 paddown 2 PAD_DOWN\n3 padup 2 PAD_DOWN\n"
                   "4 padaxis 1 LEFTY 30000\n7 padaxis 1 LEFTY 0\n"
                   "8 paddown 1 PAD_A\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "sel B1\nsel B2\nsel B3\npress B3\n");
}

TEST_F(MenusTest, RightWithNothingToTheRightTakesTheFarthestAcrossThenTheNearestAlong) {
    // From A (50,10): B (10,40) and C (10,70) are both 40 across, B nearer vertically;
    // D (30,20) is only 20 across.
    startWithInput("[MAIN_MENU]\n    MINTS:\n" + button("A", 40, 0) + button("B", 0, 30) +
                       button("C", 0, 60) + button("D", 20, 10),
                   4, "2 keydown RIGHT\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "sel A\nsel B\n");
}

TEST_F(MenusTest, AMouseMoveSelectsAButtonAndALeftReleaseOnItPressesIt) {
    // B covers window pixels (0,120) to (60,180) at scale 3. A frame reads the pointer's
    // position before its own events, so a move shows in the next frame's position.
    startWithInput("[MAIN_MENU]\n    MINTS:\n" + button("A", 0, 0) + button("B", 0, 40), 5,
                   "2 mousemove 30 150\n3 mousemove 31 150\n4 mousedown left\n"
                   "4 mouseup left\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "sel A\nsel B\npress B\n");
}

TEST_F(MenusTest, ReturnPressesTheSelectedButtonButShiftReturnDoesNot) {
    startWithInput("[MAIN_MENU]\n    MINTS:\n" + button("A", 0, 0), 6,
                   "2 keydown ENTER SHIFT\n3 keyup ENTER\n4 keydown ENTER\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "sel A\npress A\n");
}

// The INPUT prints its text (tabs and newlines made visible) and cursor index whenever
// either changed; its text input starts the frame after it became selected, so the text
// typed in that frame is not taken.
TEST_F(MenusTest, TypingIntoAnInputWithTheEditingKeys) {
    const std::string input =
        "        I:\n"
        "            TYPE: INPUT\n"
        "            POSITION: (0 PIXELS, 40 PIXELS)\n"
        "            DIMENSIONS: (100 PIXELS x 20 PIXELS)\n"
        "            APPEARANCE:\n"
        "                TEXT:\n"
        "                    FONT: F\n"
        "            ACTIVE_SCRIPT: local t = self.mints.I.text "
        "local s = string.gsub((string.gsub(t.string, string.char(9), '<T>')), string.char(10), "
        "'<N>') .. ' ' .. t.cursorIndex "
        "if s ~= (last or ' 1') then last = s print(s) end\n";
    startWithInput("[MAIN_MENU]\n    MINTS:\n" + button("A", 0, 0) + input, 10,
                   "2 keydown DOWN\n2 text x\n3 keyup DOWN\n3 text ab\n"
                   "4 keydown TAB\n5 keyup TAB\n5 keydown ENTER SHIFT\n6 keyup ENTER\n"
                   "6 keydown LEFT SHIFT\n7 keyup LEFT\n7 keydown BACKSPACE\n8 keyup BACKSPACE\n"
                   "8 keydown DELETE\n9 keyup DELETE\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "sel A\nab 3\nab<T> 4\nab<T><N> 5\nab<T><N> 4\nab<N> 3\nab 3\n");
}

// A pad's B is ESCAPE.
TEST_F(MenusTest, EscapeClosesAMenuButNotTheBottomOne) {
    for (const char* input : {"2 keydown ESCAPE\n3 keyup ESCAPE\n4 keydown ESCAPE\n",
                              "1 padadd 1\n2 paddown 1 PAD_B\n3 padup 1 PAD_B\n"
                              "4 paddown 1 PAD_B\n"}) {
        SCOPED_TRACE(input);
        startWithInput("[MAIN_MENU]\n"
                       "    INIT_SCRIPT: LaunchMenu('SUB')\n"
                       "    RETURN_SCRIPT: print('return')\n"
                       "    EXIT_SCRIPT: print('exit MAIN')\n"
                       "[SUB]\n"
                       "    EXIT_SCRIPT: print('exit SUB')\n",
                       6, input);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "exit SUB\nreturn\nexit MAIN\n");
    }
}

// A pad's START pauses as ESCAPE does, and its A presses the pause menu's button.
TEST_F(MenusTest, ThePauseMenuStopsTheGameUntilItsButtonClosesIt) {
    for (const char* input : {"3 keydown ESCAPE\n4 keyup ESCAPE\n6 keydown ENTER\n",
                              "1 padadd 1\n3 paddown 1 PAD_START\n4 padup 1 PAD_START\n"
                              "6 paddown 1 PAD_A\n"}) {
        SCOPED_TRACE(input);
        startWithInput("[MAIN_MENU]\n    INIT_SCRIPT: LaunchGame('G')\n"
                       "[PAUSE_MENU]\n"
                       "    INIT_SCRIPT: print('paused ' .. n)\n"
                       "    MINTS:\n" +
                           button("RESUME", 0, 0, "", "CloseSelf()"),
                       9, input,
                       {{"games/g/main.txt", "GAME OBJECT\n[G]\n    FILES: maps.txt\n"
                                             "    INIT_SCRIPT: n = 0\n"
                                             "    ACTIVE_SCRIPT: n = n + 1\n"
                                             "    RETURN_SCRIPT: print('back ' .. n)\n"
                                             "    EXIT_SCRIPT: print('game ' .. n)\n"},
                        {"games/g/maps.txt", "MAP OBJECT\n[M]\n    DIMENSIONS: (20x10)\n"}});
        ASSERT_EQ(run.status, 0) << run.err;
        // Updated in frames 2 and 3, paused in 4 to 6, updated again in 7 to 9.
        EXPECT_EQ(run.out, "paused 2\nsel RESUME\nback 2\ngame 5\n");
    }
}

TEST_F(MenusTest, KeymapMouseSignalsFireOnlyOverWhereTheMenuWasDrawn) {
    // The menu covers window pixels (0,0) to (192,192).
    startWithInput("[MAIN_MENU]\n"
                   "    POSITION: (0 PIXELS, 0 PIXELS)\n"
                   "    DIMENSIONS: (64 PIXELS x 64 PIXELS)\n"
                   "    KEYMAP:\n"
                   "        LPRESS: print('click', ...)\n"
                   "        Z: print('z')\n",
                   6,
                   "2 mousemove 30 40\n3 mousedown left\n4 mouseup left\n"
                   "4 mousemove 300 40\n5 mousedown left\n5 keydown Z\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "click\t30\t40\nz\n");
}

// An overlay over the game: the game keeps updating and takes ESCAPE; the overlay's mints
// only run ACTIVE and nothing is ever selected.
TEST_F(MenusTest, AnOverlayLetsTheGameRunAndOnlyTicksItsMints) {
    startWithInput("[MAIN_MENU]\n    INIT_SCRIPT: LaunchGame('G')\n"
                   "[HUD]\n"
                   "    IS_OVERLAY\n"
                   "    EXIT_SCRIPT: print('hud ' .. tostring(self.selectedMint) .. ' ' .. ticks)\n"
                   "    MINTS:\n" +
                       button("B", 0, 0, "            ACTIVE_SCRIPT: ticks = (ticks or 0) + 1\n") +
                       "[PAUSE_MENU]\n    INIT_SCRIPT: print('paused ' .. n)\n",
                   5, "3 keydown ESCAPE\n",
                   {{"games/g/main.txt", "GAME OBJECT\n[G]\n    FILES: maps.txt\n"
                                         "    INIT_SCRIPT: n = 0 LaunchMenu('HUD')\n"
                                         "    ACTIVE_SCRIPT: n = n + 1\n"
                                         "    EXIT_SCRIPT: print('game ' .. n)\n"},
                    {"games/g/maps.txt", "MAP OBJECT\n[M]\n    DIMENSIONS: (20x10)\n"}});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "paused 2\nhud nil 2\ngame 2\n");
}

TEST_F(MenusTest, AMenuOfLabelsNeverSelects) {
    const std::string label = "            TYPE: LABEL\n"
                              "            POSITION: (0 PIXELS, 0 PIXELS)\n"
                              "            DIMENSIONS: (20 PIXELS x 20 PIXELS)\n";
    startWithInput("[MAIN_MENU]\n"
                   "    EXIT_SCRIPT: print(self.selectedMint)\n"
                   "    MINTS:\n"
                   "        L1:\n" +
                       label + "        L2:\n" + label,
                   4, "2 keydown DOWN\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "nil\n");
}

// reason(f, ...): the message of the error f raises, without Lua's argument framing.
constexpr const char* kReason =
    "reason = function(f, ...) local ok, m = pcall(f, ...) "
    "return ok and 'no error' or string.match(m, 'bad argument.- %((.*)%)$') or m end ";

TEST_F(MenusTest, ScriptsSeeMintsAndAppearances) {
    start(std::string("[MAIN_MENU]\n"
                      "    APPEARANCE:\n"
                      "        MINTS:\n"
                      "            ACTIVE_COLOR: RED\n"
                      "    MINTS:\n") +
              button("A", 0, 0) +
              "            APPEARANCE:\n"
              "                INACTIVE_COLOR: BLUE\n" +
              button("B", 0, 40) +
              "            APPEARANCE:\n"
              "                ACTIVE_COLOR: GREEN\n"
              "    INIT_SCRIPT: " +
              kReason +
              "local m = self.mints "
              "print(m.A.type, m.A.appearance.activeColor, m.A.appearance.inactiveColor) "
              "self.appearance.mints.activeColor = '(1,2,3)' "
              "print(m.A.appearance.activeColor, m.B.appearance.activeColor) "
              "print(reason(function() self.appearance.size = 1 end)) "
              "print(reason(function() m.A.type = 'SLIDER' end)) "
              "m.A.type = 'LABEL' print(m.A.type) "
              "print(reason(CreateMint, { TYPE = 'BUTTON' })) "
              "print(reason(CreateMint, { POSITION = '(0 PIXELS, 0 PIXELS)', "
              "DIMENSIONS = '(1 PIXEL x 1 PIXEL)' })) "
              "local c = CreateMint({ TYPE = 'BUTTON', POSITION = '(0 PIXELS, 0 PIXELS)', "
              "DIMENSIONS = '(1 PIXEL x 1 PIXEL)' }) "
              "print(c.appearance.activeColor) "
              "print(reason(function() self.selectedMint = c end)) "
              "self.selectedMint = m.B print(self.selectedMint == m.B) "
              "self.mints = nil "
              "print(reason(function() self.selectedMint = m.A end))\n",
          {"--frames", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "BUTTON\t(255,0,0)\t(0,0,255)\n"
                       "(1,2,3)\t(0,255,0)\n"
                       "Invalid field\n"
                       "Failed to interpret SLIDER\n"
                       "LABEL\n"
                       "Incomplete viewport rectangle\n"
                       "Missing essential information for mint type\n"
                       "(1,2,3)\n"
                       "Mint is not in the menu's mints table\n"
                       "true\n"
                       "Menu has no mints table\n");
}

// A value a script clears on a mint is taken from its menu again at once; a change of the
// menu's default reaches the mint's inherited values.
TEST_F(MenusTest, MintsTakeTheirMenusAppearanceAgainAfterScriptChanges) {
    start("[MAIN_MENU]\n"
          "    APPEARANCE:\n"
          "        MINTS:\n"
          "            ACTIVE_COLOR: RED\n"
          "            TEXT:\n"
          "                FONT: F\n"
          "    MINTS:\n" +
              button("B", 0, 40,
                     "            APPEARANCE:\n"
                     "                ACTIVE_COLOR: GREEN\n"
                     "                TEXT:\n"
                     "                    FONT: OWN\n") +
              "    INIT_SCRIPT: local a = self.mints.B.appearance "
              "a.activeColor = nil a.text.font = nil print(a.activeColor, a.text.font) "
              "self.appearance.mints.text.font = 'G' print(a.text.font)\n",
          {"--frames", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "(255,0,0)\tF\nG\nsel B\n");
}

TEST_F(MenusTest, ScriptsChangeBordersSideBySide) {
    start(std::string("[MAIN_MENU]\n"
                      "    INIT_SCRIPT: ") +
              kReason +
              "LaunchMenu('SUB')\n"
              "    RETURN_SCRIPT: print(reason(function() return saved.width end))\n"
              "[SUB]\n"
              "    INIT_SCRIPT: local b = self.appearance.border saved = b "
              "print(b.width, b.left.activeColor) "
              "b.width = '3 PIXELS' b.activeColor = 'RED' "
              "print(b.width.pixels, b.left.width.pixels, b.down.width.pixels, b.up.activeColor) "
              "b.left.width = '5 PIXELS' print(b.left.width.pixels, b.right.width.pixels) "
              "print(b.left == b.left, reason(function() return b.nothing end)) "
              "print(reason(function() b.up.left = 1 end)) "
              "self.appearance.backgroundColor = 'BLUE' "
              "print(self.appearance.backgroundColor) "
              "CloseSelf()\n",
          {"--frames", "3"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "nil\tnil\n"
                       "3\t3\t3\t(255,0,0)\n"
                       "5\t3\n"
                       "true\tInvalid index\n"
                       "Invalid index\n"
                       "(0,0,255)\n"
                       "Stale border appearance type\n");
}

// ---------------------------------------------------------------------------------------
// Pixels

// The colour at game pixel (x, y), sampled inside its window pixels.
uint32_t at(const Shot& shot, int x, int y) {
    return shot.at(x * kScale + 1, y * kScale + 1);
}

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kBlack = 0xFF000000;

uint32_t redOf(uint32_t argb) {
    return (argb >> 16) & 0xFF;
}

TEST_F(MenusTest, AMintMadeByAScriptJoinsTheMenuInTheMenusAppearance) {
    auto shot =
        screenshot("[MAIN_MENU]\n"
                   "    APPEARANCE:\n"
                   "        MINTS:\n"
                   "            ACTIVE_COLOR: GREEN\n"
                   "            INACTIVE_COLOR: RED\n"
                   "    INIT_SCRIPT: self.mints.NEW = CreateMint({ TYPE = 'BUTTON', "
                   "POSITION = '(0 PIXELS, 0 PIXELS)', DIMENSIONS = '(10 PIXELS x 10 PIXELS)', "
                   "SELECTION_SCRIPT = 'print(1)' })\n",
                   2);
    ASSERT_TRUE(shot);
    EXPECT_EQ(run.out, "1\n"); // selected when the menu started

    EXPECT_EQ(at(*shot, 5, 5), kGreen);
    EXPECT_EQ(at(*shot, 12, 5), kBlack);
}

TEST_F(MenusTest, AnOpaqueMenuHidesTheStagesBelowAndAnAlmostOpaqueOneDoesNot) {
    for (int alpha : {255, 254}) {
        SCOPED_TRACE(alpha);
        auto shot = screenshot("[MAIN_MENU]\n"
                               "    APPEARANCE:\n"
                               "        BACKGROUND_COLOR: RED\n"
                               "    INIT_SCRIPT: LaunchMenu('TOP')\n"
                               "[TOP]\n"
                               "    APPEARANCE:\n"
                               "        BACKGROUND_COLOR: (0,0,255," +
                                   std::to_string(alpha) + ")\n",
                               3);
        ASSERT_TRUE(shot);

        // Blue over the cleared black, or over MAIN_MENU's red showing through by 1/255.
        if (alpha == 255) {
            EXPECT_EQ(at(*shot, 100, 100), kBlue);
        } else {
            EXPECT_GT(redOf(at(*shot, 100, 100)), 0u);
            EXPECT_LE(redOf(at(*shot, 100, 100)), 2u);
        }
    }
}

// TOP gives itself a clear background (it would take MAIN_MENU's red otherwise) and blocks
// the update of MAIN_MENU, which then hides when it says so.
TEST_F(MenusTest, AMenuThatHidesWhenInactiveIsNotDrawnWhileNotUpdated) {
    for (bool hides : {true, false}) {
        SCOPED_TRACE(hides);
        auto shot =
            screenshot(std::string("[MAIN_MENU]\n") + (hides ? "    HIDES_WHEN_INACTIVE\n" : "") +
                           "    APPEARANCE:\n"
                           "        BACKGROUND_COLOR: RED\n"
                           "    INIT_SCRIPT: LaunchMenu('TOP')\n"
                           "[TOP]\n"
                           "    APPEARANCE:\n"
                           "        BACKGROUND_COLOR: (0,0,0,0)\n",
                       3);
        ASSERT_TRUE(shot);

        EXPECT_EQ(at(*shot, 100, 100), hides ? kBlack : kRed);
    }
}

TEST_F(MenusTest, ABorderWithOnlyAnActiveColorIsDrawnWhileItsMintIsSelected) {
    // A (selected) and B, each 20 x 20 with a 2-pixel border outside its bounds.
    const std::string border = "            APPEARANCE:\n"
                               "                BORDER:\n"
                               "                    WIDTH: 2 PIXELS\n"
                               "                    ACTIVE_COLOR: GREEN\n";
    auto shot = screenshot(
        "[MAIN_MENU]\n    MINTS:\n" + button("A", 10, 10, border) + button("B", 10, 50, border), 2);
    ASSERT_TRUE(shot);

    struct Probe {
        int x, y;
        uint32_t color;
    };
    const Probe probes[] = {
        {9, 20, kGreen},  {8, 20, kGreen},  {7, 20, kBlack},  // A's left band
        {30, 20, kGreen}, {31, 20, kGreen}, {32, 20, kBlack}, // right band
        {20, 8, kGreen},  {20, 31, kGreen},                   // up and down bands
        {8, 8, kGreen},   {31, 31, kGreen},                   // corners
        {20, 20, kBlack},                                     // inside: no background
        {9, 60, kBlack},  {20, 49, kBlack},                   // B's bands: not selected
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(at(*shot, p.x, p.y), p.color);
    }
}

TEST_F(MenusTest, CanvasTilesAtZeroAndAboveLieBehindMintsAndNegativeOnesInFront) {
    auto shot = screenshot("[MAIN_MENU]\n"
                           "    CANVAS:\n"
                           "        TILES:\n"
                           "            T RED: (0 PIXELS, 0 PIXELS, 0)\n"
                           "            T BLUE: (16 PIXELS, 0 PIXELS, -1)\n"
                           "            T RED: (48 PIXELS, 0 PIXELS, 2)\n"
                           "    MINTS:\n"
                           "        L:\n"
                           "            TYPE: LABEL\n"
                           "            POSITION: (0 PIXELS, 0 PIXELS)\n"
                           "            DIMENSIONS: (32 PIXELS x 16 PIXELS)\n"
                           "            APPEARANCE:\n"
                           "                INACTIVE_COLOR: GREEN\n",
                           2);
    ASSERT_TRUE(shot);

    EXPECT_EQ(at(*shot, 8, 8), kGreen);  // the red tile behind the label
    EXPECT_EQ(at(*shot, 24, 8), kBlue);  // the blue tile in front of it
    EXPECT_EQ(at(*shot, 56, 8), kRed);   // a tile beside it
    EXPECT_EQ(at(*shot, 8, 20), kBlack); // below everything
}

TEST_F(MenusTest, APositionedMenuDrawsItsMintsAndCanvasInsideItsArea) {
    // The menu's area starts at (32, 16); its camera bounds keep the view on the area.
    auto shot = screenshot("[MAIN_MENU]\n"
                           "    POSITION: (32 PIXELS, 16 PIXELS)\n"
                           "    DIMENSIONS: (64 PIXELS x 48 PIXELS)\n"
                           "    APPEARANCE:\n"
                           "        BACKGROUND_COLOR: BLUE\n"
                           "        BORDER:\n"
                           "            WIDTH: 4 PIXELS\n"
                           "            ACTIVE_COLOR: GREEN\n"
                           "    CANVAS:\n"
                           "        TILES:\n"
                           "            T RED: (16 PIXELS, 16 PIXELS, 0)\n",
                           2);
    ASSERT_TRUE(shot);

    EXPECT_EQ(at(*shot, 40, 20), kBlue);
    EXPECT_EQ(at(*shot, 32 + 16 + 4, 16 + 16 + 4), kRed);
    EXPECT_EQ(at(*shot, 30, 20), kGreen); // the border, the menu being active
    EXPECT_EQ(at(*shot, 20, 20), kBlack);
}

// The selected INPUT shows a block cursor after its text: the font's glyphs are 8 x 8, so
// with a 2-pixel margin the text ab ends at x = 18 and the block covers (18,2) to (26,10).
TEST_F(MenusTest, ASelectedInputDrawsItsBlockCursorAfterItsText) {
    auto shot = screenshot("[MAIN_MENU]\n"
                           "    MINTS:\n"
                           "        I:\n"
                           "            TYPE: INPUT\n"
                           "            POSITION: (0 PIXELS, 0 PIXELS)\n"
                           "            DIMENSIONS: (40 PIXELS x 16 PIXELS)\n"
                           "            TEXT: ab\n"
                           "            APPEARANCE:\n"
                           "                ACTIVE_COLOR: GREEN\n"
                           "                TEXT:\n"
                           "                    FONT: F\n"
                           "                    MARGIN: 2 PIXELS\n"
                           "                    CURSOR:\n"
                           "                        TYPE: BLOCK\n"
                           "                        COLOR: BLUE\n",
                           2);
    ASSERT_TRUE(shot);
    EXPECT_EQ(at(*shot, 18, 2), kBlue);
    EXPECT_EQ(at(*shot, 25, 9), kBlue);
    for (auto [x, y] : {std::pair{17, 5}, {26, 5}, {20, 1}, {20, 10}})
        EXPECT_EQ(at(*shot, x, y), kGreen) << x << "," << y;
}

// DEFAULT_CAMERA puts the menu's top-left at the window's centre point (8 tiles, 7 tiles),
// a view of (-128, -112) game pixels; the camera bounds keep the view within them, and
// bounds narrower than the view put its top-left on theirs.
TEST_F(MenusTest, TheCameraBoundsLimitTheMenuCameraOnEachAxis) {
    struct Case {
        const char* bounds;
        int tileX, tileY; // where the tile at (0, 0) lands, game pixels
    };
    const Case cases[] = {
        {"((-INF,-INF),(+INF,+INF))", 128, 112},
        {"((-INF, 0 PIXELS),(+INF, 1000 PIXELS))", 128, 0},
        {"((8 PIXELS, 4 PIXELS),(20 PIXELS, 10 PIXELS))", -8, -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bounds);
        auto shot = screenshot(std::string("[MAIN_MENU]\n"
                                           "    CAMERA:\n"
                                           "        BOUNDS: ") +
                                   c.bounds +
                                   "\n"
                                   "    CANVAS:\n"
                                   "        TILES:\n"
                                   "            T RED: (0 PIXELS, 0 PIXELS, 0)\n",
                               2);
        ASSERT_TRUE(shot);

        int right = c.tileX + 16, bottom = c.tileY + 16; // one past the tile
        EXPECT_EQ(at(*shot, std::max(c.tileX, 0), std::max(c.tileY, 0)), kRed);
        EXPECT_EQ(at(*shot, right - 1, bottom - 1), kRed);
        EXPECT_EQ(at(*shot, right, bottom - 1), kBlack);
        EXPECT_EQ(at(*shot, right - 1, bottom), kBlack);
    }
}

// ---------------------------------------------------------------------------------------
// Cameras following menus. DEFAULT_CAMERA's point is (8 tiles, 7 tiles) = (384, 336) window
// pixels, so a camera following a menu at (x, y) game pixels has the view
// (3x - 384, 3y - 336) and GetPos (x - 128, y - 112); with unlimited camera bounds the view
// is not limited.

constexpr const char* kUnlimitedCamera = "    CAMERA:\n"
                                         "        BOUNDS: ((-INF,-INF),(+INF,+INF))\n";

// What a script printing "n, cam.GetPos(cam)" prints for a camera whose target stood at
// (x, y) game pixels in the draw before.
std::string followed(int n, int x, int y) {
    return std::to_string(n) + "\t" + std::to_string(x - 128) + "\t" + std::to_string(y - 112) +
           "\n";
}

// An ACTIVE_SCRIPT step on the counter: from the second update on (the first has no draw
// before it) it prints the GetPos of cam, and in the third it moves the menu to (16, 8).
std::string printAndMove(const std::string& counter) {
    return counter + " = " + counter + " + 1 if " + counter + " > 1 then print(" + counter +
           ", cam.GetPos(cam)) end if " + counter +
           " == 3 then self.position = '(16 PIXELS, 8 PIXELS)' end ";
}

// Frames 2 to 5 of printAndMove while cam follows the moving menu.
std::string followedMove() {
    return followed(2, 0, 0) + followed(3, 0, 0) + followed(4, 16, 8) + followed(5, 16, 8);
}

// The menu moves in frames 3 and 5; in frame 5 the camera is moved away to (7, 9) world
// pixels, where it stays. Attached to the menu again and adjusted by (1, 2) in frame 6, it
// lets go of the menu at (40, 40) and stands at (41, 42).
TEST_F(MenusTest, AMenusCameraFollowsTheMenuUntilAScriptMovesIt) {
    start(std::string("[MAIN_MENU]\n") + kUnlimitedCamera +
              "    INIT_SCRIPT: n = 0 cam = self.camera print(cam.attachment == self)\n"
              "    ACTIVE_SCRIPT: " +
              printAndMove("n") +
              "if n == 5 then cam.Move(cam, nil, 7, 9) print(cam.attachment) "
              "self.position = '(40 PIXELS, 40 PIXELS)' end "
              "if n == 6 then cam.Attach(cam, self) cam.Adjust(cam, 1, 2) "
              "print(cam.attachment) end\n",
          {"--frames", "8"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "true\n" + followedMove() + "nil\n" + followed(6, 7, 9) + "nil\n" +
                           followed(7, 41, 42) + followed(8, 41, 42));
}

// MAIN_MENU's camera follows SUB (above it, at (0, 0) until SUB moves to (16, 8) in its
// frame 3); when SUB closes, the camera stands where SUB was, attached to nothing, and
// MAIN_MENU (still at (0, 0)) does not take it back. A closed menu is no target.
TEST_F(MenusTest, AScriptAttachesAnotherMenusCameraToAMenuThatMovesAndCloses) {
    start(std::string("[MAIN_MENU]\n") + kUnlimitedCamera +
              "    INIT_SCRIPT: main = self n = 0 LaunchMenu('SUB') "
              "function why(...) local _, m = pcall(...) return string.match(m, '%((.*)%)') end\n"
              "    RETURN_SCRIPT: print('return', cam.attachment) "
              "print(why(cam.Attach, cam, sub)) n = 0\n"
              "    ACTIVE_SCRIPT: n = n + 1 if n == 2 then print(n, cam.GetPos(cam)) end\n"
              "[SUB]\n"
              "    INIT_SCRIPT: sub = self m = 0 cam = main.camera cam.Attach(cam, self) "
              "print(cam.attachment == self, main.camera.attachment == self)\n"
              "    ACTIVE_SCRIPT: " +
              printAndMove("m") + "if m == 5 then CloseSelf() end\n",
          {"--frames", "10"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "true\ttrue\n" + followedMove() +
                           "return\tnil\n"
                           "player, menu instance, or actor instance expected, got userdata\n" +
                           followed(2, 16, 8));
}

// The menu moves from (0, 0) to (16, 8) in frame 2. Its camera follows, so the canvas tile
// at (0, 0) stays on the camera's point, (128, 112) on the screen, while the blue area
// moves: had the camera stayed, the tile would be drawn at (144, 120).
TEST_F(MenusTest, AMovedMenusCanvasStaysOnItsCamerasPoint) {
    auto shot = screenshot(std::string("[MAIN_MENU]\n") + kUnlimitedCamera +
                               "    POSITION: (0 PIXELS, 0 PIXELS)\n"
                               "    DIMENSIONS: (200 PIXELS x 200 PIXELS)\n"
                               "    APPEARANCE:\n"
                               "        BACKGROUND_COLOR: BLUE\n"
                               "    INIT_SCRIPT: n = 0\n"
                               "    ACTIVE_SCRIPT: n = n + 1 "
                               "if n == 2 then self.position = '(16 PIXELS, 8 PIXELS)' end\n"
                               "    CANVAS:\n"
                               "        TILES:\n"
                               "            T RED: (0 PIXELS, 0 PIXELS, 0)\n",
                           4);
    ASSERT_TRUE(shot);
    EXPECT_EQ(at(*shot, 128, 112), kRed);
    EXPECT_EQ(at(*shot, 143, 127), kRed);
    EXPECT_EQ(at(*shot, 144, 127), kBlue);
    EXPECT_EQ(at(*shot, 143, 128), kBlue);
    EXPECT_EQ(at(*shot, 15, 100), kBlack); // left of the moved area
    EXPECT_EQ(at(*shot, 16, 7), kBlack);   // above it
    EXPECT_EQ(at(*shot, 16, 8), kBlue);
    EXPECT_EQ(at(*shot, 215, 207), kBlue);
}

} // namespace
} // namespace qm::test
