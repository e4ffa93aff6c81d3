// Screens and the cameras that follow targets: the engine binary on the "cameras" fixture,
// whose game G has the green map M with the actor instances r (RED, from (40, 60), two
// pixels right per update) and b (BLUE, standing at (100, 40)), at scale 3 in a 768 x 672
// window. DEFAULT_CAMERA puts what it follows at the centre of its screen. Expected pixels
// follow from the screen layouts and the camera rule: a world pixel p of a screen whose
// camera puts the world pixel f at the screen point c lands at area + c + (p - f) x 3.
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
constexpr int kSprite = 16 * kScale;
constexpr int kWindowWidth = 16 * 16 * kScale;
constexpr int kWindowHeight = 14 * 16 * kScale;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF008000;
constexpr uint32_t kBlack = 0xFF000000;

struct Area {
    int x, y, w, h; // window pixels
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// Screen i of a layout given in SLICES of the window.
Area slices(int x, int y, int w, int h) {
    return Area{x * kWindowWidth / 360, y * kWindowHeight / 360, w * kWindowWidth / 360,
                h * kWindowHeight / 360};
}

struct Screen {
    Area area;
    int focusX, focusY; // the world pixel the camera follows
    int pointX = -1;    // where in the screen it appears; -1: the centre
    int pointY = -1;
    int left(int worldX) const {
        return area.x + (pointX < 0 ? area.w / 2 : pointX) + (worldX - focusX) * kScale;
    }
    int top(int worldY) const {
        return area.y + (pointY < 0 ? area.h / 2 : pointY) + (worldY - focusY) * kScale;
    }
};

struct Sprite {
    int x, y; // world pixels of the top-left corner
    uint32_t color;
};

// The colour the rules give a window pixel: black outside every screen, else the map's
// green under the sprites drawn there (in placement order, the later on top).
uint32_t expectedAt(const std::vector<Screen>& screens, const std::vector<Sprite>& sprites, int x,
                    int y) {
    for (const Screen& screen : screens) {
        if (!screen.area.contains(x, y)) continue;
        uint32_t color = kGreen;
        for (const Sprite& sprite : sprites) {
            int left = screen.left(sprite.x);
            int top = screen.top(sprite.y);
            if (x >= left && x < left + kSprite && y >= top && y < top + kSprite)
                color = sprite.color;
        }
        return color;
    }
    return kBlack;
}

// Checks the corners of every screen and of every sprite on every screen, and the pixels
// just outside them.
void expectPicture(const Shot& shot, const std::vector<Screen>& screens,
                   const std::vector<Sprite>& sprites) {
    std::vector<std::pair<int, int>> points;
    auto addBox = [&](int left, int top, int w, int h) {
        for (int x : {left - 1, left, left + w - 1, left + w})
            for (int y : {top - 1, top, top + h - 1, top + h})
                points.emplace_back(x, y);
    };
    for (const Screen& screen : screens) {
        addBox(screen.area.x, screen.area.y, screen.area.w, screen.area.h);
        for (const Sprite& sprite : sprites)
            addBox(screen.left(sprite.x), screen.top(sprite.y), kSprite, kSprite);
    }
    for (auto [x, y] : points) {
        if (x < 0 || y < 0 || x >= kWindowWidth || y >= kWindowHeight) continue;
        EXPECT_EQ(shot.at(x, y), expectedAt(screens, sprites, x, y)) << x << "," << y;
    }
}

// r's pixel x after n updates.
int redX(int updates) {
    return 40 + 2 * updates;
}

constexpr int kRedY = 60;
constexpr int kBlueX = 100;
constexpr int kBlueY = 40;

// reason(f, ...): the message of the error f raises, an argument error without Lua's
// "bad argument #n to 'f' (...)" framing.
constexpr const char* kReason =
    "function reason(f, ...) local ok, m = pcall(f, ...) "
    "return ok and 'no error' or string.match(m, 'bad argument.- %((.*)%)$') or m end\n";

constexpr const char* kPlayers = "    PLAYERS:\n"
                                 "        P1:\n            r\n"
                                 "        P2:\n            b\n";

class CamerasTest : public ::testing::Test {
  protected:
    // The game G with the GAME group's extra lines and a script file whose init and active
    // functions its triggers call; MAIN_MENU launches it in frame 1, so a run of F frames
    // updates it F - 1 times and draws it after the last update.
    void start(const std::string& lines, const std::string& script, int frames, Files extra = {}) {
        extra.emplace_back("games/g/main.txt", "GAME OBJECT\n[G]\n"
                                               "    FILES: maps.txt\n    FILES: actors.txt\n"
                                               "    FILES: instances.txt\n    FILES: test.lua\n"
                                               "    INIT_SCRIPT: if init then init() end\n"
                                               "    ACTIVE_SCRIPT: if active then active() end\n" +
                                                   lines);
        extra.emplace_back("games/g/test.lua", std::string(kReason) + script);
        run = runEngineBinary(
            "cameras",
            {"--frames", std::to_string(frames), "--unpaced", "--screenshot", "shot.png"}, extra);
    }
    // The run ended well, and its last frame shows r (at the pixel x given) and b on the
    // screens as the rules place them.
    void expectShot(int redPixelX, const std::vector<Screen>& screens) {
        ASSERT_EQ(run.status, 0) << run.err;
        Shot shot(run.dir + "/shot.png");
        ASSERT_NE(shot.surface, nullptr);
        expectPicture(shot, screens,
                      {Sprite{redPixelX, kRedY, kRed}, Sprite{kBlueX, kBlueY, kBlue}});
    }
    EngineRun run;
};

std::string twoScreens(const std::string& split) {
    return "    SCREENS:\n        COUNT: 2\n        SPLIT: " + split +
           "\n"
           "        SCREEN1:\n            TRACKS: P1\n"
           "        SCREEN2:\n            TRACKS: P2\n";
}

TEST_F(CamerasTest, TwoScreensFollowTheirPlayersSideBySideOrStacked) {
    struct Case {
        const char* split;
        Area first, second;
    };
    for (const Case& c : {Case{"VERTICAL", slices(0, 0, 180, 360), slices(180, 0, 180, 360)},
                          Case{"HORIZONTAL", slices(0, 0, 360, 180), slices(0, 180, 360, 180)}}) {
        SCOPED_TRACE(c.split);
        start(std::string(kPlayers) + twoScreens(c.split), "", 4);
        expectShot(redX(3), {Screen{c.first, redX(3), kRedY}, Screen{c.second, kBlueX, kBlueY}});
    }
}

// Screens 1 and 2 follow the players, screen 3 the instance b by name, and screen 4 stands
// where a script moved its camera.
TEST_F(CamerasTest, FourScreensFollowPlayersAnInstanceAndAPosition) {
    start(std::string(kPlayers) + "    SCREENS:\n        COUNT: 4\n"
                                  "        SCREEN1:\n            TRACKS: P1\n"
                                  "        SCREEN2:\n            TRACKS: P2\n"
                                  "        SCREEN3:\n            TRACKS: b\n",
          "function init() local cam = ActiveGame.screens[4] cam.Move(cam, 'M', 60, 50) "
          "print(ActiveGame.screens.count, ActiveGame.screens.split, "
          "EType(ActiveGame.screens[1].attachment), type(ActiveGame.screens[3].attachment), "
          "ActiveGame.screens[4].attachment) end\n",
          3);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "4\tVERTICAL\tplayer\tuserdata\tnil\n");
    expectShot(redX(2), {Screen{slices(0, 0, 180, 180), redX(2), kRedY},
                         Screen{slices(180, 0, 180, 180), kBlueX, kBlueY},
                         Screen{slices(0, 180, 180, 180), kBlueX, kBlueY},
                         Screen{slices(180, 180, 180, 180), 60, 50}});
}

// The player named r controls b; the instance r exists too. The screen follows the player.
TEST_F(CamerasTest, ATracksNameOfAPlayerAndAnInstanceAttachesToThePlayer) {
    start("    PLAYERS:\n        r:\n            b\n"
          "    SCREENS:\n        SCREEN1:\n            TRACKS: r\n",
          "function init() local cam = ActiveGame.screens[1] "
          "print(EType(cam.attachment), cam.attachment == ActiveGame.players.r) end\n",
          3);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "player\ttrue\n");
    expectShot(redX(2), {Screen{slices(0, 0, 360, 360), kBlueX, kBlueY}});
}

TEST_F(CamerasTest, ATracksNameOfNothingEndsTheLaunch) {
    start("    SCREENS:\n        SCREEN2:\n            TRACKS: nobody\n", "", 3);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(
        run.err.find("\ngames/g/main.txt,11: G: Failed to find nobody as player or instance in the "
                     "game world\n"),
        std::string::npos)
        << run.err;
}

TEST_F(CamerasTest, AScreenCameraNamingNoCameraObjectEndsTheLaunch) {
    start("    SCREENS:\n        SCREEN1:\n            CAMERA: NONE\n", "", 3);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("\ngames/g/main.txt,11: G: Camera NONE not found\n"), std::string::npos)
        << run.err;
}

// A third screen comes with DEFAULT_CAMERA, standing nowhere (so it stays black); the two
// screens from the definition keep their cameras and take the three-screen layout.
TEST_F(CamerasTest, AThirdScreenAddedByAScriptTakesTheLayout) {
    start(std::string(kPlayers) + twoScreens("VERTICAL"),
          "function init() local s = ActiveGame.screens local first = s[1] s.count = 3 "
          "local n = 0 for i, cam in ipairs(s) do n = i end "
          "print(s.count, n, EType(s[3]), s[3].attachment, s[1] == first) end\n",
          4);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "3\t3\tcamera instance\tnil\ttrue\n");
    expectShot(redX(3), {Screen{slices(0, 0, 120, 360), redX(3), kRedY},
                         Screen{slices(120, 0, 120, 360), kBlueX, kBlueY}});
}

TEST_F(CamerasTest, CountAndSplitWritesAndTheirMessages) {
    start("",
          "function init() local s = ActiveGame.screens s.count = 3 local third = s[3] "
          "s.count = 2 print(s.count, s[3], reason(function() return third.GetPos end)) "
          "s.split = 'HORIZONTAL' s.count = '4' print(s.count, s.split) "
          "for _, v in ipairs({ 5, 0, 'x', 2.5, true }) do "
          "print(reason(function() s.count = v end)) end "
          "for _, v in ipairs({ 'UP', 'SIDEWAYS', 3 }) do "
          "print(reason(function() s.split = v end)) end "
          "print(reason(function() s[1] = 1 end), reason(function() s.other = 1 end), "
          "reason(function() return s.other end), s.count, s.split) end\n",
          2);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "2\tnil\tStale camera instance\n"
                       "4\tHORIZONTAL\n"
                       "Invalid game screen count\n"
                       "Invalid game screen count\n"
                       "Failed to interpret x as an integer\n"
                       "Failed to interpret 2.5 as an integer\n"
                       "Invalid input\n"
                       "Invalid game screen split direction\n"
                       "Failed to interpret SIDEWAYS as direction\n"
                       "Failed to interpret 3 as direction\n"
                       "Tried to write read-only field\tTried to write read-only field\t"
                       "Invalid index\t4\tHORIZONTAL\n");
}

// Attached to r, the camera's view follows it; detached, it stays where r was while r
// walks on; Move and Adjust detach too.
TEST_F(CamerasTest, AttachAndDetachFollowAndLetGo) {
    start(kPlayers,
          "t = 0\n"
          "function active() t = t + 1 local cam = ActiveGame.screens[1] "
          "if t == 1 then cam.Attach(cam, SearchWorld('r')) "
          "print(reason(cam.Attach, cam, 5), reason(cam.Attach, cam)) "
          "elseif t == 3 then print(cam.GetPos(cam)) cam.Detach(cam) print(cam.attachment) "
          "elseif t == 4 or t == 5 then print(cam.GetPos(cam)) "
          "elseif t == 6 then cam.Attach(cam, ActiveGame.players.P1) "
          "cam.Adjust(cam, 1, 1) print(cam.attachment) end end\n",
          9);
    ASSERT_EQ(run.status, 0) << run.err;
    // GetPos shows the draw after the previous update; the point is the screen's centre.
    auto pos = [](int x, int y) {
        return std::to_string((x * kScale - kWindowWidth / 2) / kScale) + "\t" +
               std::to_string((y * kScale - kWindowHeight / 2) / kScale) + "\n";
    };
    EXPECT_EQ(run.out, "player, menu instance, or actor instance expected, got number\t"
                       "player, menu instance, or actor instance expected, got no value\n" +
                           pos(redX(2), kRedY) + "nil\n" + pos(redX(3), kRedY) +
                           pos(redX(3), kRedY) + "nil\n");
}

// Until a camera has been drawn once its view is unset, and GetPos says so with a single nil.
// The game is first drawn after its first update.
TEST_F(CamerasTest, GetPosIsOneNilUntilTheCameraIsFirstDrawn) {
    start("",
          "function show() local cam = ActiveGame.screens[1] "
          "print(select('#', cam.GetPos(cam)), cam.GetPos(cam)) end\n"
          "function init() show() ActiveGame.screens[1].Move(ActiveGame.screens[1], 'M', 60, 50) "
          "end\n"
          "function active() show() end\n",
          3);
    ASSERT_EQ(run.status, 0) << run.err;
    int x = (60 * kScale - kWindowWidth / 2) / kScale;
    int y = (50 * kScale - kWindowHeight / 2) / kScale;
    EXPECT_EQ(run.out, "1\tnil\n1\tnil\n2\t" + std::to_string(x) + "\t" + std::to_string(y) + "\n");
}

// A player leaving the game hands the cameras following it to the instance it controlled;
// a player controlling nothing leaves them standing nowhere, so their screen stays black.
TEST_F(CamerasTest, CamerasOfAPlayerLeavingTheGameFollowItsInstance) {
    start(std::string(kPlayers) + "        P3\n" +
              "    SCREENS:\n        COUNT: 2\n"
              "        SCREEN1:\n            TRACKS: P1\n"
              "        SCREEN2:\n            TRACKS: P3\n",
          "function init() local s = ActiveGame.screens local r = SearchWorld('r') "
          "ActiveGame.players.P1 = nil ActiveGame.players.P3 = nil "
          "print(s[1].attachment == r, s[2].attachment, ActiveGame.players.P1) end\n",
          4);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "true\tnil\tnil\n");
    expectShot(redX(3), {Screen{slices(0, 0, 180, 360), redX(3), kRedY}});
}

// LOOK puts an actor facing left at a quarter of its screen's width, any other at three
// quarters: r faces left (so it walks left), b right.
TEST_F(CamerasTest, TrackerConditionsTestTheFollowedActorsFacing) {
    start(std::string(kPlayers) +
              "    FILES: look.txt\n"
              "    SCREENS:\n        COUNT: 2\n        SPLIT: HORIZONTAL\n"
              "        SCREEN1:\n            TRACKS: P1\n            CAMERA: LOOK\n"
              "        SCREEN2:\n            TRACKS: b\n            CAMERA: LOOK\n",
          "", 3,
          {{"games/g/look.txt", "CAMERA OBJECT\n[LOOK]\n"
                                "    DEFINITION_EASING:\n        INSTANT\n"
                                "    POSITION_EASING:\n        INSTANT\n"
                                "    POINT_TRACKER: IF (FACING_LEFT) (90 SLICES, 180 SLICES)\n"
                                "    POINT_TRACKER: (270 SLICES, 180 SLICES)\n"},
           {"games/g/instances.txt", "ACTOR INSTANCE\n"
                                     "[r]\n    INSTANCE_OF: RED\n    POSITION: (40,60)\n"
                                     "    DIRECTION: LEFT\n    IN_MAP: M\n"
                                     "[b]\n    INSTANCE_OF: BLUE\n    POSITION: (100,40)\n"
                                     "    IN_MAP: M\n"}});
    ASSERT_EQ(run.status, 0) << run.err;
    Area top = slices(0, 0, 360, 180);
    Area bottom = slices(0, 180, 360, 180);
    int x = 40 - 2 * 2; // two updates walking left
    expectShot(x, {Screen{top, x, kRedY, top.w / 4, top.h / 2},
                   Screen{bottom, kBlueX, kBlueY, bottom.w * 3 / 4, bottom.h / 2}});
}

// EASY eases its point by 10 window pixels per update; Change to NEAR (the point four tiles
// further left) takes the new point at once, since tracking starts afresh.
TEST_F(CamerasTest, ChangeRestartsTracking) {
    const std::string cameras = "CAMERA OBJECT\n"
                                "[EASY]\n    DEFINITION_EASING:\n        CONSTANT: 10\n"
                                "    POSITION_EASING:\n        INSTANT\n"
                                "    POINT_TRACKER: (8 TILES, 7 TILES)\n"
                                "[NEAR]\n    DEFINITION_EASING:\n        CONSTANT: 10\n"
                                "    POSITION_EASING:\n        INSTANT\n"
                                "    POINT_TRACKER: (4 TILES, 7 TILES)\n";
    start("    FILES: easy.txt\n",
          "t = 0\n"
          "function init() cam = ActiveGame.screens[1] "
          "cam.Change(cam, SearchObjects('EASY', 'CAMERA')) cam.Move(cam, 'M', 0, 0) end\n"
          "function active() t = t + 1 if t > 1 then print(cam.GetPos(cam)) end "
          "if t == 2 then cam.Change(cam, SearchObjects('NEAR', 'CAMERA')) end end\n",
          5, {{"games/g/easy.txt", cameras}});
    ASSERT_EQ(run.status, 0) << run.err;
    int near = 4 * 16 * kScale;
    int far = 8 * 16 * kScale;
    int y = 7 * 16 * kScale;
    auto pos = [](int pointX, int pointY) {
        return std::to_string(-pointX / kScale) + "\t" + std::to_string(-pointY / kScale) + "\n";
    };
    EXPECT_EQ(run.out, pos(far, y) + pos(near, y) + pos(near, y));
}

} // namespace
} // namespace qm::test
