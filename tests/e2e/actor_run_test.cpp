// Actors in a running game: the engine binary on the "actors" fixture, whose game G shows
// map M with world pixel (0, 0) at the window's top-left corner, at scale 3. Expected
// pixels follow from the motion and animation rules, computed here step by step.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "e2e/engine_run.h"
#include "e2e/screenshot.h"

namespace qm::test {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

constexpr int kScale = 3;
constexpr int kSprite = 16 * kScale; // the fixture's images are 16 x 16
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kBlack = 0xFF000000;

// HERO shows RED for two updates and BLUE for two, in a loop, while it idles.
std::string heroActor(const std::string& idleMotion) {
    return "ACTOR OBJECT\n[HERO]\n"
           "    SPRITES:\n        RED: images/red.png\n        BLUE: images/blue.png\n"
           "    ANIMATION_SEQUENCES:\n        WALK:\n            RED: 2\n            BLUE: 2\n"
           "    ACTIONS:\n        STROLL:\n            TYPE: IDLE\n"
           "            ANIMATION:\n                WALK: REPEAT\n"
           "            MOTION:\n" +
           idleMotion;
}

std::string heroAt(int x, int y) {
    return "ACTOR INSTANCE\n[h]\n    INSTANCE_OF: HERO\n    POSITION: (" + std::to_string(x) + "," +
           std::to_string(y) + ")\n    IN_MAP: M\n";
}

struct InputCase;

class ActorRunTest : public ::testing::Test {
  protected:
    void playCase(const std::string& game, const InputCase& c);
    void start(Files files, std::vector<std::string> args) {
        args.push_back("--unpaced");
        run = runEngineBinary("actors", args, files);
    }
    // The sprite's left and top window edges are given: its 48 x 48 pixels are color and
    // the pixels just outside it are the map's black.
    void expectSprite(const Shot& shot, int left, int top, uint32_t color) {
        for (auto [x, y] : {std::pair{left, top}, std::pair{left + kSprite - 1, top},
                            std::pair{left, top + kSprite - 1},
                            std::pair{left + kSprite - 1, top + kSprite - 1}}) {
            if (shot.inside(x, y)) {
                EXPECT_EQ(shot.at(x, y), color) << x << "," << y;
            }
        }
        for (auto [x, y] : {std::pair{left - 1, top}, std::pair{left + kSprite, top},
                            std::pair{left, top - 1}, std::pair{left, top + kSprite}}) {
            if (shot.inside(x, y)) {
                EXPECT_EQ(shot.at(x, y), kBlack) << x << "," << y;
            }
        }
    }
    EngineRun run;
};

// The game is launched at the end of frame 1: a run of F frames updates it F - 1 times
// and draws it after the last update.
TEST_F(ActorRunTest, AnIdleActorMovesAndAnimatesUpdateByUpdate) {
    for (int frames : {2, 3, 4, 6, 9}) {
        SCOPED_TRACE(frames);
        start({{"games/g/actors.txt",
                heroActor("                DURING: CONST HORIZONTAL VELOCITY 90\n"
                          "                DURING: CONST VERTICAL VELOCITY -30\n")},
               {"games/g/heroes.txt", heroAt(10, 20)}},
              {"--frames", std::to_string(frames), "--screenshot", "shot.png"});
        ASSERT_EQ(run.status, 0) << run.err;
        Shot shot(run.dir + "/shot.png");
        ASSERT_NE(shot.surface, nullptr);
        int x = 10 * 60;
        int y = 20 * 60;
        int tick = 0;
        for (int update = 1; update < frames; ++update) {
            x += 90;
            y -= 30;
            tick = tick % 4 + 1;
        }
        expectSprite(shot, x / 60 * kScale, y / 60 * kScale, tick <= 2 ? kRed : kBlue);
    }
}

struct LeftwardCase {
    int frames;
    int pixel;      // the sprite's left edge in world pixels
    uint32_t color; // its animation's look after frames - 1 updates
};

TEST_F(ActorRunTest, NegativePositionsTruncateTowardZeroOnScreen) {
    // Thirty sixtieths to the left per update: -30 is pixel 0, -60 and -90 pixel -1.
    for (const LeftwardCase& c :
         {LeftwardCase{2, 0, kRed}, LeftwardCase{3, -1, kRed}, LeftwardCase{4, -1, kBlue}}) {
        SCOPED_TRACE(c.frames);
        start({{"games/g/actors.txt",
                heroActor("                DURING: CONST HORIZONTAL VELOCITY -30\n")},
               {"games/g/heroes.txt", heroAt(0, 5)}},
              {"--frames", std::to_string(c.frames), "--screenshot", "shot.png"});
        ASSERT_EQ(run.status, 0) << run.err;
        Shot shot(run.dir + "/shot.png");
        ASSERT_NE(shot.surface, nullptr);
        expectSprite(shot, c.pixel * kScale, 5 * kScale, c.color);
        EXPECT_EQ(shot.at(0, 5 * kScale), c.color);
    }
}

TEST_F(ActorRunTest, AnActorWithNothingToDoStopsTheGameAtItsFirstDraw) {
    start({{"games/g/actors.txt",
            "ACTOR OBJECT\n[HERO]\n    SPRITES:\n        RED: images/red.png\n"
            "    ANIMATION_SEQUENCES:\n        STAND:\n            RED: REPEAT\n"
            "    ACTIONS:\n        WAIT:\n            TYPE: IDLE\n"
            "            ANIMATION:\n                STAND: REPEAT\n"
            "            REQUIREMENTS: ON_GROUND\n"},
           {"games/g/heroes.txt", heroAt(0, 0)}},
          {"--frames", "3"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("\nNo active actions\n"), std::string::npos) << run.err;
}

// The start of a PNG file whose header claims width x height, cut off after the header
// chunk: all a size check may read, and no picture a decoder could finish.
std::string pngHeaderClaiming(uint32_t width, uint32_t height) {
    auto bigEndian = [](std::string& out, uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>(value >> shift & 0xFF);
    };
    std::string chunk = "IHDR";
    bigEndian(chunk, width);
    bigEndian(chunk, height);
    chunk += std::string("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA, no interlace
    uint32_t crc = 0xFFFFFFFF;
    for (unsigned char byte : chunk) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
    }
    std::string file("\x89PNG\r\n\x1A\n", 8);
    bigEndian(file, 13);
    file += chunk;
    bigEndian(file, ~crc);
    return file;
}

// A picture the renderer could not hold is refused from its header, before decoding, where
// the sprite is defined (the line naming it follows). The software renderer states no limit of its
// own. A header within the limit passes the check, and the decoder then reports the file cut short.
TEST_F(ActorRunTest, APictureLargerThanTheRendererAllowsIsRefusedFromItsHeader) {
    struct Case {
        uint32_t width, height;
        const char* report; // null: not refused for its size
    };
    for (const Case& c :
         {Case{20000, 20000, "Picture too large: 20000 x 20000 (at most 16384 x 16384)"},
          Case{1, 16385, "Picture too large: 1 x 16385 (at most 16384 x 16384)"},
          Case{16384, 1, nullptr}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        start({{"games/g/actors.txt",
                "ACTOR OBJECT\n[HERO]\n    SPRITES:\n        HUGE: images/huge.png\n"},
               {"games/g/images/huge.png", pngHeaderClaiming(c.width, c.height)},
               {"games/g/heroes.txt", ""}},
              {"--frames", "3"});
        EXPECT_EQ(run.status, 1);
        if (c.report)
            EXPECT_NE(run.err.find("\nactors.txt,2: HERO: " + std::string(c.report) +
                                   "\n  at actors.txt,4: SPRITES\n"),
                      std::string::npos)
                << run.err;
        else
            EXPECT_EQ(run.err.find("Picture too large"), std::string::npos) << run.err;
    }
}

// ---------------------------------------------------------------------------------------
// Players driving HERO through injected keys: DOWN, RIGHT, LEFT and UP are those buttons,
// Z is A. HERO stands RED; FIRE (DOWN, FORWARD, A) shows BLUE for five updates and jumps
// ten pixels forward when it starts; RUN (holding RIGHT) shows BLUE and walks one pixel per
// update while RIGHT is held.

constexpr const char* kPlayedGame = "GAME OBJECT\n[G]\n"
                                    "    FILES: maps.txt\n    FILES: actors.txt\n"
                                    "    FILES: heroes.txt\n"
                                    "    INIT_SCRIPT: local cam = ActiveGame.screens[1] "
                                    "cam.Move(cam, 'M', 128, 112)\n"
                                    "    PLAYERS:\n        P1:\n            h\n"
                                    "            CONTROLS:\n"
                                    "                DOWN: DOWN\n                RIGHT: RIGHT\n"
                                    "                LEFT: LEFT\n                UP: UP\n"
                                    "                Z: A\n";

constexpr const char* kPlayedHero =
    "ACTOR OBJECT\n[HERO]\n"
    "    SPRITES:\n        RED: images/red.png\n        BLUE: images/blue.png\n"
    "    ANIMATION_SEQUENCES:\n        STAND:\n            RED: REPEAT\n"
    "        GLOW:\n            BLUE: REPEAT\n"
    "    ACTIONS:\n"
    "        REST:\n            TYPE: IDLE\n            ANIMATION:\n                STAND: REPEAT\n"
    "        FIRE:\n            TYPE: ATTACK\n            ANIMATION:\n                GLOW: "
    "REPEAT\n"
    "            DURATION: 5\n"
    "            INTERRUPTION:\n                INTERRUPTIBLE_AT_WILL: NO\n"
    "            MOTION:\n                INIT: INCREMENT HORIZONTAL POSITION BY 600\n"
    "        RUN:\n            TYPE: MOVEMENT\n            ANIMATION:\n                GLOW: "
    "REPEAT\n"
    "            MOTION:\n                INIT: CONST HORIZONTAL VELOCITY 60\n"
    "                END: CONST HORIZONTAL VELOCITY 0\n"
    "    CONTROLS:\n"
    "        FIREBALL:\n            INPUT: DOWN > FORWARD > A\n            ACTION: FIRE\n"
    "        WALK:\n            INPUT: RIGHT\n            ACTION: RUN\n";

struct InputCase {
    const char* rule;
    const char* input; // the injected events
    int frames;
    int x;          // HERO's world pixel x in the last frame (it starts at 2)
    uint32_t color; // its look then
};

// Plays HERO (kPlayedHero at (2, 3)) in the game through the case's input; HERO's look and
// place in the last frame are the case's.
void ActorRunTest::playCase(const std::string& game, const InputCase& c) {
    SCOPED_TRACE(c.rule);
    start(
        {{"games/g/main.txt", game},
         {"games/g/actors.txt", kPlayedHero},
         {"games/g/heroes.txt", heroAt(2, 3)},
         {"input.txt", c.input}},
        {"--frames", std::to_string(c.frames), "--input", "input.txt", "--screenshot", "shot.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    Shot shot(run.dir + "/shot.png");
    ASSERT_NE(shot.surface, nullptr);
    expectSprite(shot, c.x * kScale, 3 * kScale, c.color);
}

TEST_F(ActorRunTest, ButtonSequencesFromInjectedKeys) {
    // RIGHT is both FORWARD and the RUN control: the fireball's second step also starts
    // RUN, which ends when RIGHT is let go. A key that goes up in the frame it went down in
    // is held in that frame only. The game's first update is frame 2.
    const InputCase cases[] = {
        {"three steps in three updates",
         "2 keydown DOWN\n3 keydown RIGHT\n3 keyup RIGHT\n"
         "4 keydown Z\n",
         5, 2 + 1 + 10, kBlue},
        {"updates without presses between the steps",
         "2 keydown DOWN\n12 keydown RIGHT\n12 keyup RIGHT\n22 keydown Z\n", 23, 2 + 1 + 10, kBlue},
        {"a step more than ten frames after the last",
         "2 keydown DOWN\n13 keydown RIGHT\n13 keyup RIGHT\n15 keydown Z\n", 16, 2 + 1, kRed},
        {"a press that is no step of the sequence",
         "2 keydown DOWN\n3 keydown UP\n4 keydown RIGHT\n4 keyup RIGHT\n6 keydown Z\n", 7, 2 + 1,
         kRed},
        {"FIRE lasts five updates",
         "2 keydown DOWN\n3 keydown RIGHT\n3 keyup RIGHT\n"
         "4 keydown Z\n",
         9, 2 + 1 + 10, kRed},
    };
    for (const InputCase& c : cases)
        playCase(kPlayedGame, c);
}

TEST_F(ActorRunTest, AnAtWillActionEndsInTheUpdateAfterItsButtonIsLetGo) {
    // RIGHT goes down in frame 2 and up in frame 5. The snapshot of a frame sees the keys
    // still down at its start, so RIGHT is held up to frame 5 and RUN moves HERO in frames
    // 2 to 5; frame 6 is the first update without RIGHT, and RUN ends there.
    for (auto [frames, x, color] :
         {std::tuple{5, 2 + 4, kBlue}, std::tuple{6, 2 + 4, kRed}, std::tuple{8, 2 + 4, kRed}}) {
        SCOPED_TRACE(frames);
        start({{"games/g/main.txt", kPlayedGame},
               {"games/g/actors.txt", kPlayedHero},
               {"games/g/heroes.txt", heroAt(2, 3)},
               {"input.txt", "2 keydown RIGHT\n5 keyup RIGHT\n"}},
              {"--frames", std::to_string(frames), "--input", "input.txt", "--screenshot",
               "shot.png"});
        ASSERT_EQ(run.status, 0) << run.err;
        Shot shot(run.dir + "/shot.png");
        ASSERT_NE(shot.surface, nullptr);
        expectSprite(shot, x * kScale, 3 * kScale, color);
    }
}

// P1 reads pad 1 (its place in the game) through the same buttons on the pad: the d-pad
// (and the left stick) for the directions, PAD_A for A.
const std::string kPadGame = std::string(kPlayedGame) +
                             "                PAD_DOWN: DOWN\n                PAD_RIGHT: RIGHT\n"
                             "                PAD_LEFT: LEFT\n                PAD_UP: UP\n"
                             "                PAD_A: A\n";

// A pad drives HERO as the keys do. A pad reports what is down when SDL polls it, so a
// button is held from the frame it went down to the frame it went up in; the next
// snapshot drops it (as a key's). The game's first update is frame 2.
TEST_F(ActorRunTest, APadPlaysSequencesAndHeldActionsLikeTheKeys) {
    const InputCase cases[] = {
        // RIGHT held in frames 3 and 4: RUN walks two pixels and ends in frame 5, where A
        // completes DOWN > FORWARD > A and FIRE jumps ten pixels.
        {"three steps on the pad, keys for comparison",
         "2 keydown DOWN\n3 keydown RIGHT\n4 keyup RIGHT\n5 keydown Z\n", 6, 2 + 2 + 10, kBlue},
        {"three steps on the pad",
         "1 padadd 1\n2 paddown 1 PAD_DOWN\n3 padup 1 PAD_DOWN\n3 paddown 1 PAD_RIGHT\n"
         "4 padup 1 PAD_RIGHT\n5 paddown 1 PAD_A\n",
         6, 2 + 2 + 10, kBlue},
        {"the stick's DOWN and RIGHT as steps",
         "1 padadd 1\n2 padaxis 1 LEFTY 20000\n3 padaxis 1 LEFTY 0\n3 padaxis 1 LEFTX 20000\n"
         "4 padaxis 1 LEFTX 0\n5 paddown 1 PAD_A\n",
         6, 2 + 2 + 10, kBlue},
        // Held from frame 2 to frame 5 (going back under the dead zone at 5): RUN walks in
        // updates 2 to 5 and ends in 6; the d-pad pressed while the stick is held presses
        // nothing new.
        {"a held stick walks", "1 padadd 1\n2 padaxis 1 LEFTX 30000\n5 padaxis 1 LEFTX 0\n", 5,
         2 + 4, kBlue},
        {"a held stick, let go", "1 padadd 1\n2 padaxis 1 LEFTX 30000\n5 padaxis 1 LEFTX 0\n", 7,
         2 + 4, kRed},
        {"the d-pad during a held stick",
         "1 padadd 1\n2 padaxis 1 LEFTX 30000\n3 paddown 1 PAD_RIGHT\n5 padaxis 1 LEFTX 0\n"
         "5 padup 1 PAD_RIGHT\n",
         7, 2 + 4, kRed},
        {"the stick within its dead zone", "1 padadd 1\n2 padaxis 1 LEFTX 16384\n", 5, 2, kRed},
        // Pulled out while RIGHT is held: held up to frame 4, RUN ends in frame 5.
        {"a pad removed while held", "1 padadd 1\n2 paddown 1 PAD_RIGHT\n4 padremove 1\n", 7, 2 + 3,
         kRed},
        // Pad 2 is nobody's: P1 reads pad 1 only.
        {"another pad", "1 padadd 1\n1 padadd 2\n2 padaxis 2 LEFTX 30000\n", 5, 2, kRed},
        // Plugged in during the game, the pad is pad 1 and drives P1 from then on.
        {"a pad plugged in while playing", "6 padadd 1\n7 paddown 1 PAD_RIGHT\n", 8, 2 + 2, kBlue},
    };
    for (const InputCase& c : cases)
        playCase(kPadGame, c);
}

// scrambled() returns the properties of an instance h of HERO in M as a table whose
// traversal does not begin with INSTANCE_OF: keys set and removed again before and around
// the real ones move them about in the table, and the first table found that way is taken
// (one line, so that it also fits a script property).
constexpr const char* kScrambled =
    "local function scrambled() "
    "local values = {INSTANCE_OF = 'HERO', POSITION = '(10,20)', IN_MAP = 'M'} "
    "local orders = {{'INSTANCE_OF', 'POSITION', 'IN_MAP'}, {'POSITION', 'IN_MAP', 'INSTANCE_OF'}} "
    "for fillers = 0, 64 do for _, order in ipairs(orders) do "
    "local t = {} "
    "for i = 1, fillers do t['F' .. i] = '' end "
    "for _, key in ipairs(order) do t[key] = values[key] end "
    "for i = 1, fillers do t['F' .. i] = nil end "
    "if next(t) ~= 'INSTANCE_OF' then return t end "
    "end end "
    "error('every table began with INSTANCE_OF') "
    "end ";

// An actor instance made from a Lua table reads INSTANCE_OF first, however the table happens
// to order its pairs: from a Lua definition file and from a script at run time.
TEST_F(ActorRunTest, InstancesFromLuaTablesReadTheirActorFirst) {
    const std::string scrambled = kScrambled;
    const std::string create = "CreateElement('h', 'ACTOR INSTANCE', scrambled())";
    const std::string report = " print(EType(SearchWorld('h', 'ACTOR')))";
    const Files cases[] = {
        {{"games/g/main.txt", "GAME OBJECT\n[G]\n    FILES: maps.txt\n    FILES: actors.txt\n"
                              "    FILES: heroes.lua\n    INIT_SCRIPT:" +
                                  report + "\n"},
         {"games/g/heroes.lua", scrambled + create + "\n"}},
        {{"games/g/main.txt", "GAME OBJECT\n[G]\n    FILES: maps.txt\n    FILES: actors.txt\n"
                              "    INIT_SCRIPT: " +
                                  scrambled + create + report + "\n"}},
    };
    for (const Files& files : cases) {
        Files all = files;
        all.push_back({"games/g/actors.txt",
                       heroActor("                DURING: CONST HORIZONTAL VELOCITY 0\n")});
        start(all, {"--frames", "2"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "actor instance\n");
    }
}

} // namespace
} // namespace qm::test
