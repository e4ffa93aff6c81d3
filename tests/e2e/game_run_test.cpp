#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "e2e/engine_run.h"
#include "e2e/screenshot.h"

namespace qm::test {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// COMMONS of the fixture reads menus.txt, cameras.txt and maps.txt; each test writes the
// files it needs (a game under games/g, menus that launch it).
class GameRunTest : public ::testing::Test {
  protected:
    void start(Files files, std::vector<std::string> args) {
        args.push_back("--unpaced");
        run = runEngineBinary("world", args, files);
    }
    EngineRun run;
};

// A game G whose files are maps.txt, with its GAME group's extra lines.
std::pair<std::string, std::string> game(const std::string& lines,
                                         const std::string& files = "    FILES: maps.txt\n") {
    return {"games/g/main.txt", "GAME OBJECT\n[G]\n" + files + lines};
}

std::pair<std::string, std::string> gameMaps(const std::string& maps) {
    return {"games/g/maps.txt", "MAP OBJECT\n" + maps};
}

std::pair<std::string, std::string> menus(const std::string& groups) {
    return {"common/menus.txt", "MENU OBJECT\n" + groups};
}

// reason(f, ...): the message of the error f raises, an argument error without Lua's
// "bad argument #n to 'f' (...)" framing; for the menus and the game.
constexpr const char* kReason =
    "reason = function(f, ...) local ok, m = pcall(f, ...) "
    "return ok and 'no error' or string.match(m, 'bad argument.- %((.*)%)$') or m end ";

constexpr const char* kLaunchFromMainMenu = "[MAIN_MENU]\n    INIT_SCRIPT: LaunchGame('G')\n";
constexpr const char* kOneMap = "[M]\n    DIMENSIONS: (20x10)\n";

TEST_F(GameRunTest, TheGameSeesNoCommonsGlobalsAndClosingRestoresThem) {
    start({menus("[MAIN_MENU]\n"
                 "    INIT_SCRIPT: commonsGlobal = 'c' LaunchGame('G', { level = 3 })\n"
                 "    RETURN_SCRIPT: print('return', commonsGlobal, tostring(gameGlobal), "
                 "tostring(ActiveGame), self.results.score)\n"),
           game("    INIT_SCRIPT: print('init', EType(ActiveGame), ActiveGame.name, "
                "tostring(commonsGlobal), self == ActiveGame, ActiveGame.args.level) "
                "gameGlobal = 1 CloseSelf({ score = 9 })\n"
                "    EXIT_SCRIPT: print('exit', gameGlobal)\n"),
           gameMaps(kOneMap)},
          {"--frames", "3"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "init\tgame instance\tG\tnil\ttrue\t3\n"
                       "exit\t1\n"
                       "return\tc\tnil\tnil\t9\n");
}

// Quitting to the menu and playing again reads the game's files again.
TEST_F(GameRunTest, AGameLaunchesAgainAfterItClosed) {
    start({menus("[MAIN_MENU]\n"
                 "    INIT_SCRIPT: launches = 1 LaunchGame('G')\n"
                 "    RETURN_SCRIPT: if launches < 3 then launches = launches + 1 "
                 "LaunchGame('G') end\n"),
           game("    INIT_SCRIPT: print('init', ActiveGame.world.M.width)\n"
                "    ACTIVE_SCRIPT: CloseSelf()\n"),
           gameMaps(kOneMap)},
          {"--frames", "20"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "init\t20\ninit\t20\ninit\t20\n");
}

struct MemoryLine {
    unsigned long long tracked, lua;
};

// The lines of the memory log, each checked for its form, its count and a later frame.
std::vector<MemoryLine> readMemoryLog(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::vector<MemoryLine> lines;
    const std::regex form("close (\\d+) frame (\\d+) tracked (\\d+) lua (\\d+) rss (\\d+)");
    unsigned long long lastFrame = 0;
    while (std::getline(file, line)) {
        std::smatch m;
        EXPECT_TRUE(std::regex_match(line, m, form)) << line;
        if (m.empty()) continue;
        EXPECT_EQ(std::stoull(m[1]), lines.size() + 1) << line;
        EXPECT_GT(std::stoull(m[2]), lastFrame) << line;
        EXPECT_GT(std::stoull(m[4]), 0u) << line;
        EXPECT_GT(std::stoull(m[5]), 0u) << line;
        lastFrame = std::stoull(m[2]);
        lines.push_back({std::stoull(m[3]), std::stoull(m[4])});
    }
    return lines;
}

// MAIN_MENU launches G `count` times, each game closing itself in its first update.
std::pair<std::string, std::string> launchTimes(int count) {
    return menus("[MAIN_MENU]\n"
                 "    INIT_SCRIPT: launches = 1 LaunchGame('G')\n"
                 "    RETURN_SCRIPT: if launches < " +
                 std::to_string(count) + " then launches = launches + 1 LaunchGame('G') end\n");
}

// Three identical launches, each closed by its first update: the log has a line per close,
// and the tracked bytes after the third close are those after the second.
TEST_F(GameRunTest, TheMemoryLogHasALinePerGameClose) {
    start({launchTimes(3), game("    ACTIVE_SCRIPT: CloseSelf()\n"), gameMaps(kOneMap)},
          {"--frames", "20", "--memory-log", "memory.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<MemoryLine> lines = readMemoryLog(run.dir + "/memory.txt");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].tracked, lines[1].tracked);
}

// Players made by the launch (from PLAYERS, with keys bound to a function) and by a script
// are let go with the game: once it has closed, nothing keeps them, so the Lua heap after
// each later close is what it was after the second.
TEST_F(GameRunTest, AClosedGamesPlayersAreCollected) {
    start({launchTimes(5),
           game("    PLAYERS:\n"
                "        P1:\n"
                "            CONTROLS:\n"
                "                LEFT: LEFT\n"
                "                Q: pressed = true\n"
                "    INIT_SCRIPT: self.players.P2 = CreatePlayer({ CONTROLS = { A = 'LEFT' } }) "
                "CreatePlayer()\n"
                "    ACTIVE_SCRIPT: CloseSelf()\n"),
           gameMaps(kOneMap)},
          {"--frames", "30", "--memory-log", "memory.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<MemoryLine> lines = readMemoryLog(run.dir + "/memory.txt");
    ASSERT_EQ(lines.size(), 5u);
    for (size_t i = 2; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].lua, lines[1].lua) << "after close " << i + 1;
        EXPECT_EQ(lines[i].tracked, lines[1].tracked) << "after close " << i + 1;
    }
}

TEST_F(GameRunTest, AGameWithoutAnyMapStops) {
    start({menus(kLaunchFromMainMenu), game("    INIT_SCRIPT: print('init')\n", "")},
          {"--frames", "3"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Game world empty"), std::string::npos) << run.err;
}

TEST_F(GameRunTest, ASecondLaunchInTheSameFrameIsRefused) {
    start({menus("[MAIN_MENU]\n    INIT_SCRIPT: LaunchGame('G') "
                 "print(select(2, pcall(LaunchGame, 'G')))\n"),
           game(""), gameMaps(kOneMap)},
          {"--frames", "2"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Cannot launch game when a game is already active"), std::string::npos)
        << run.out;
}

TEST_F(GameRunTest, MapInstanceFieldsAndTheirMessages) {
    start({menus(kLaunchFromMainMenu),
           game("    INIT_SCRIPT: m = ActiveGame.world.M "
                "print(EType(ActiveGame.world), EType(m), m.width, m.height, m.bgColor) "
                "m.width = 5 m.height = 1023 print(m.width, m.height) "
                "for _, w in ipairs({ 'm.width = 1024', 'm.height = 0', 'm.foo = 1', "
                "'m.bgColor = 3', 'ActiveGame.world = 1', 'ActiveGame.screens = 1' }) do "
                "print(select(2, pcall(loadstring(w)))) end "
                "m.bgColor = '(1,2,3,4)' print(m.bgColor) m.bgColor = 'BLUE' print(m.bgColor) "
                "local keys = {} for k in pairs(m) do table.insert(keys, k) end table.sort(keys) "
                "print(table.concat(keys, ' ')) ActiveGame.custom = 5 print(ActiveGame.custom)\n"),
           gameMaps(std::string(kOneMap) + "    BACKGROUND_COLOR: (10,20,30)\n")},
          {"--frames", "2"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "world\tmap instance\t20\t10\t(10,20,30)\n"
                       "5\t1023\n"
                       "Width outside allowed range (0-1024)\n"
                       "Height outside allowed range (0-1024)\n"
                       "bad argument #2 to '?' (Tried to write read-only field)\n"
                       "bad argument #3 to '?' (color string expected, got number)\n"
                       "bad argument #2 to '?' (Tried to write read-only field)\n"
                       "bad argument #2 to '?' (Tried to write read-only field)\n"
                       "(1,2,3,4)\n"
                       "BLUE\n"
                       "bgColor canvas height width\n"
                       "5\n");
}

TEST_F(GameRunTest, AGameHandleKeptAfterItsGameClosedHasExpired) {
    start({menus(std::string("[MAIN_MENU]\n    INIT_SCRIPT: ") + kReason + "LaunchGame('G')\n" +
                 "    RETURN_SCRIPT: local r = self.results "
                 "print(reason(function() return r.game.name end)) "
                 "print(reason(function() return r.world.M end)) "
                 "print(reason(function() return r.map.width end))\n"),
           game("    INIT_SCRIPT: CloseSelf({ game = ActiveGame, world = ActiveGame.world, "
                "map = ActiveGame.world.M })\n"),
           gameMaps(kOneMap)},
          {"--frames", "2"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Expired game instance\nStale world\nStale map instance\n");
}

// The actor HERO and its instance h in the map M, for games that read heroes.txt and
// actors.txt beside maps.txt.
const std::pair<std::string, std::string> kHeroActor{
    "games/g/actors.txt", "ACTOR OBJECT\n[HERO]\n    AI:\n        TYPE: SIMPLE\n"};
const std::pair<std::string, std::string> kHeroInstance{
    "games/g/heroes.txt",
    "ACTOR INSTANCE\n[h]\n    INSTANCE_OF: HERO\n    POSITION: (1,2)\n    IN_MAP: M\n"};
constexpr const char* kHeroFiles =
    "    FILES: maps.txt\n    FILES: actors.txt\n    FILES: heroes.txt\n";

TEST_F(GameRunTest, AnActorHandleKeptAfterItsGameClosedRaisesALuaError) {
    start({menus(std::string("[MAIN_MENU]\n    INIT_SCRIPT: ") + kReason + "LaunchGame('G')\n" +
                 "    RETURN_SCRIPT: local hero = self.results.hero "
                 "for _, f in ipairs({ function() return hero.name end, "
                 "function() hero.hp = 1 end, function() return EType(hero) end, "
                 "function() for k in pairs(hero) do end end }) do print(reason(f)) end\n"),
           game(std::string("    INIT_SCRIPT: ") + kReason +
                    "local hero = SearchWorld('h', 'ACTOR') "
                    "print(EType(hero), hero.name) "
                    "hero.hp = 3 print(hero.hp, reason(function() hero.name = 'x' end)) "
                    "print(SearchWorld('h', 'MAP'), reason(SearchWorld, 'h', 'OBJECT')) "
                    "CloseSelf({ hero = hero })\n",
                kHeroFiles),
           kHeroActor, kHeroInstance, gameMaps(kOneMap)},
          {"--frames", "2"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "actor instance\th\n"
                       "3\tTried to write read-only field\n"
                       "nil\tCannot search for object\n"
                       "Stale actor instance\nStale actor instance\nStale actor instance\n"
                       "Stale actor instance\n");
}

// Names from scripts are compared whole: a zero byte inside makes a name that names
// nothing, though the part before it names h, HERO, M or MAIN_MENU.
TEST_F(GameRunTest, NamesWithAZeroByteInsideNameNothing) {
    start({menus(kLaunchFromMainMenu),
           game(std::string("    INIT_SCRIPT: ") + kReason +
                    "local cam = ActiveGame.screens[1] "
                    "print(SearchWorld('h\\0x'), SearchWorld('h\\0x', 'ACTOR'), "
                    "SearchObjects('HERO\\0x'), EType(SearchWorld('h'))) "
                    "print(reason(cam.Move, cam, 'M\\0x', 0, 0)) "
                    "local p = CreatePlayer() ActiveGame.players.P = p "
                    "print(reason(function() p.instance = 'h\\0x' end)) "
                    "local q = CreatePlayer() q.instance = 'h\\0x' "
                    "print(string.match(reason(function() ActiveGame.players.Q = q end), "
                    "'Instance.*')) "
                    "print(reason(CloseUntil, 'MAIN_MENU\\0x'))\n",
                kHeroFiles),
           kHeroActor, kHeroInstance, gameMaps(kOneMap)},
          {"--frames", "2"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "nil\tnil\tnil\tactor instance\n"
                       "map not found\n"
                       "Failed to find an instance with given name in the game world\n"
                       "Instance h to be controlled by player not found in the game world\n"
                       "No window with given name exists on stack below the caller\n");
}

// A launch whose name has a zero byte inside fails as one naming nothing, though the part
// before it names G or SUB.
TEST_F(GameRunTest, LaunchingANameWithAZeroByteInsideFindsNothing) {
    struct Case {
        const char* launch;
        const char* report;
    };
    for (const Case& c : {Case{"LaunchGame('G\\0x')", "Failed to find a game with name \"G\""},
                          Case{"LaunchMenu('SUB\\0x')", "Failed to find a menu with name SUB"}}) {
        SCOPED_TRACE(c.launch);
        start({menus(std::string("[MAIN_MENU]\n    INIT_SCRIPT: ") + c.launch +
                     "\n[SUB]\n    IS_FULLSCREEN\n"),
               game(""), gameMaps(kOneMap)},
              {"--frames", "2"});
        EXPECT_EQ(run.status, 1);
        std::string line = std::string("\n") + c.report + "\n";
        EXPECT_NE(run.err.find(line), std::string::npos) << run.err;
    }
}

// Instance groups of games, cameras and menus take no properties, and an INSTANCE GAME
// group is a launch while a game runs: each ends the program without a message.
TEST_F(GameRunTest, InstanceGroupsOfGamesCamerasAndMenusEndTheLaunch) {
    for (const char* group : {"GAME INSTANCE\n[G]\n    INIT_SCRIPT: print(1)\n",
                              "CAMERA INSTANCE\n[DEFAULT_CAMERA]\n    X: 1\n",
                              "MENU INSTANCE\n[MAIN_MENU]\n    X: 1\n"}) {
        start({menus(kLaunchFromMainMenu),
               game("", "    FILES: maps.txt\n    FILES: more.txt\n"),
               gameMaps(kOneMap),
               {"games/g/more.txt", group}},
              {"--frames", "2"});
        EXPECT_EQ(run.status, 1) << group;
        EXPECT_NE(run.err.find("(No further explanation)"), std::string::npos) << run.err;
    }
}

TEST_F(GameRunTest, AGameNeedsItsDefaultCamera) {
    start({menus(kLaunchFromMainMenu),
           {"common/cameras.txt", "CAMERA OBJECT\n[OTHER]\n"
                                  "    POINT_TRACKER: (0 TILES, 0 TILES)\n"
                                  "    DEFINITION_EASING:\n        INSTANT\n"
                                  "    POSITION_EASING:\n        INSTANT\n"},
           game(""),
           gameMaps(kOneMap)},
          {"--frames", "2"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Camera DEFAULT_CAMERA not found"), std::string::npos) << run.err;
}

// ESCAPE in the game opens PAUSE_MENU; the game is not updated while it is open; ESCAPE
// in the menu closes it and the game goes on (RETURN first).
TEST_F(GameRunTest, EscapePausesTheGameUntilThePauseMenuCloses) {
    start(
        {menus(std::string(kLaunchFromMainMenu) + "[PAUSE_MENU]\n    INIT_SCRIPT: print('pause')\n"
                                                  "    ACTIVE_SCRIPT: print('paused')\n"),
         game("    ACTIVE_SCRIPT: n = (n or 0) + 1 print('update ' .. n)\n"
              "    RETURN_SCRIPT: print('resume')\n"),
         gameMaps(kOneMap),
         {"input.txt", "3 keydown ESCAPE\n3 keyup ESCAPE\n5 keydown ESCAPE\n"}},
        {"--frames", "7", "--input", "input.txt"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The game starts in frame 2 (MAIN_MENU launches it in frame 1).
    EXPECT_EQ(run.out, "update 1\nupdate 2\npause\npaused\npaused\nresume\nupdate 3\n"
                       "update 4\n");
}

// The default camera puts its own position at the point (8 TILES, 7 TILES) of the screen.
constexpr int kScale = 3;
constexpr int kPointX = 8 * 16 * kScale;
constexpr int kPointY = 7 * 16 * kScale;

// Where a tile's left or top edge lands in the window: its world pixel times the scale,
// minus the camera's view offset weighted by the layer's parallax.
int tileEdge(int worldPixel, int view, double parallax) {
    return worldPixel * kScale - static_cast<int>(view * parallax);
}

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kBlack = 0xFF000000;

TEST_F(GameRunTest, AMovedCameraDrawsTheTilesWhereItsViewAndTheParallaxPutThem) {
    start({menus(kLaunchFromMainMenu),
           game("    INIT_SCRIPT: local cam = ActiveGame.screens[1] cam.Move(cam, 'M', 100, 60)\n"),
           gameMaps("[M]\n    DIMENSIONS: (40x30)\n    BACKGROUND_COLOR: BLACK\n"
                    "    CANVAS:\n"
                    "        TILES:\n"
                    "            T RED: (2,1,0)\n"
                    "            T BLUE: (10,8,1)\n"
                    "        LAYERS:\n"
                    "            FAR:\n"
                    "                Z: 1\n"
                    "                PARALLAX_SPEED: 50\n")},
          {"--frames", "3", "--screenshot", "shot.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    Shot shot(run.dir + "/shot.png");
    ASSERT_NE(shot.surface, nullptr);
    int viewX = 100 * kScale - kPointX;
    int viewY = 60 * kScale - kPointY;
    struct Tile {
        int column, row;
        double parallax;
        uint32_t color;
    };
    for (const Tile& tile : {Tile{2, 1, 1.0, kRed}, Tile{10, 8, 0.5, kBlue}}) {
        int left = tileEdge(tile.column * 16, viewX, tile.parallax);
        int top = tileEdge(tile.row * 16, viewY, tile.parallax);
        int size = 16 * kScale;
        EXPECT_EQ(shot.at(left, top), tile.color) << tile.column;
        EXPECT_EQ(shot.at(left + size - 1, top + size - 1), tile.color) << tile.column;
        EXPECT_EQ(shot.at(left - 1, top), kBlack) << tile.column;
        EXPECT_EQ(shot.at(left, top - 1), kBlack) << tile.column;
        EXPECT_EQ(shot.at(left + size, top + size - 1), kBlack) << tile.column;
        EXPECT_EQ(shot.at(left + size - 1, top + size), kBlack) << tile.column;
    }
}

// Two cameras of COMMONS besides the default: SLOW eases its view by at most 30 window
// pixels per update, CURVE along a linear Bernstein curve of four updates that runs back
// when the goal returns to where it started.
constexpr const char* kEasingCameras =
    "CAMERA OBJECT\n"
    "[DEFAULT_CAMERA]\n    DEFINITION_EASING:\n        INSTANT\n"
    "    POSITION_EASING:\n        INSTANT\n    POINT_TRACKER: (8 TILES, 7 TILES)\n"
    "[SLOW]\n    DEFINITION_EASING:\n        INSTANT\n"
    "    POSITION_EASING:\n        CONSTANT: 30\n    POINT_TRACKER: (8 TILES, 7 TILES)\n"
    "[CURVE]\n    DEFINITION_EASING:\n        INSTANT\n"
    "    POSITION_EASING:\n        BERNSTEIN:\n            FORMULA: (0.25)\n"
    "            TIME_REVERSAL: YES\n"
    "    POINT_TRACKER: (8 TILES, 7 TILES)\n";

// The game's ACTIVE trigger moves the screen's camera by a table of frames and prints
// GetPos, which shows the view of the previous frame's draw.
std::string cameraScript(const std::string& camera, const std::string& moves) {
    return "    INIT_SCRIPT: cam = ActiveGame.screens[1] "
           "cam.Change(cam, SearchObjects('" +
           camera +
           "', 'CAMERA')) "
           "cam.Move(cam, 'M', 0, 0) moves = " +
           moves +
           " t = 0\n"
           "    ACTIVE_SCRIPT: t = t + 1 if t > 1 then print(cam.GetPos(cam)) end "
           "if moves[t] then cam.Move(cam, 'M', moves[t], 0) end\n";
}

std::string getPosLines(const std::vector<int>& views) {
    std::string text;
    for (int view : views)
        text += std::to_string(view / kScale) + "\t" + std::to_string(-kPointY / kScale) + "\n";
    return text;
}

TEST_F(GameRunTest, AConstantEasingLagsByAtMostItsStepPerUpdate) {
    start({menus(kLaunchFromMainMenu),
           {"common/cameras.txt", kEasingCameras},
           game(cameraScript("SLOW", "{ [2] = 100 }")),
           gameMaps(kOneMap)},
          {"--frames", "14"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The first draw takes the goal at once; from the second on, the view moves toward
    // the new goal by at most 30 per update.
    std::vector<int> views;
    int view = -kPointX;
    int goal = 100 * kScale - kPointX;
    views.push_back(view);
    for (int i = 0; i < 11; ++i) {
        view += std::min(30, goal - view);
        views.push_back(view);
    }
    EXPECT_EQ(run.out, getPosLines(views));
}

TEST_F(GameRunTest, ABernsteinEasingWithTimeReversalRunsBackAlongItsCurve) {
    start({menus(kLaunchFromMainMenu),
           {"common/cameras.txt", kEasingCameras},
           game(cameraScript("CURVE", "{ [2] = 40, [4] = 0 }")),
           gameMaps(kOneMap)},
          {"--frames", "7"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Start -384, goal -264: a quarter of the way per update on a linear curve; the goal
    // goes back to the start after two updates, and the view retraces its steps.
    int start = -kPointX;
    int step = (40 * kScale) / 4;
    EXPECT_EQ(run.out, getPosLines({start, start + step, start + 2 * step, start + step, start}));
}

TEST_F(GameRunTest, CameraMethodsAndTheirMessages) {
    start({menus(kLaunchFromMainMenu),
           game(std::string("    INIT_SCRIPT: ") + kReason +
                "cam = ActiveGame.screens[1] cam.Move(cam, 'M', 228, 142) "
                "print(EType(cam), cam.attachment, ActiveGame.screens[2], "
                "ActiveGame.screens.count, ActiveGame.screens.split) "
                "print(reason(cam.Move, cam, 'N', 1, 1), reason(cam.Move, cam, 5, 1, 1), "
                "reason(cam.Change, cam, 'DEFAULT_CAMERA'), reason(function() return cam.x end))\n"
                "    ACTIVE_SCRIPT: t = (t or 0) + 1 if t == 2 then print(cam.GetPos(cam)) "
                "cam.Adjust(cam, -28, -12) elseif t == 3 then print(cam.GetPos(cam)) "
                "cam.Move(cam, nil, 0, 0) CloseSelf() end\n"),
           gameMaps(kOneMap)},
          {"--frames", "6"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Own position (228, 142) at scale 3 gives the view (300, 90); GetPos divides by the
    // scale. Adjust by (-28, -12) moves the view by (-84, -36).
    EXPECT_EQ(run.out, "camera instance\tnil\tnil\t1\tVERTICAL\n"
                       "map not found\tstring or nil expected, got number\t"
                       "camera object expected, got string\tInvalid index\n"
                       "100\t30\n72\t18\n");
}

TEST_F(GameRunTest, AMapStageFromATableFillsTheWindowAndEscapeClosesIt) {
    start({menus(std::string("[MAIN_MENU]\n    INIT_SCRIPT: ") + kReason +
                 "stage = LaunchStage({ DIMENSIONS = '(4x3)', BACKGROUND_COLOR = '(0,0,255)' }) "
                 "print(EType(stage), stage.name, EType(stage.map), stage.map.width, "
                 "EType(stage.camera), reason(function() return stage.other end), "
                 "reason(function() stage.map = 1 end))\n"
                 "    RETURN_SCRIPT: print('return', tostring(self.results), "
                 "reason(function() return stage.name end))\n"),
           {"input.txt", "3 keydown ESCAPE\n"}},
          {"--frames", "4", "--input", "input.txt", "--screenshot", "shot.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "stage\tstage\tmap instance\t4\tcamera instance\tInvalid index\t"
                       "Tried to write read-only field\n"
                       "return\tnil\tStale stage\n");
    // Frame 4 shows MAIN_MENU alone again; the stage's blue was drawn in frames 2 and 3.
    Shot shot(run.dir + "/shot.png");
    ASSERT_NE(shot.surface, nullptr);
    EXPECT_EQ(shot.at(0, 0), kBlack);
}

TEST_F(GameRunTest, AMapStageDrawsItsBackgroundOverTheWholeWindow) {
    start({menus("[MAIN_MENU]\n    INIT_SCRIPT: LaunchStage(SearchObjects('S', 'MAP'))\n"),
           {"common/maps.txt", "MAP OBJECT\n[S]\n    DIMENSIONS: (2x2)\n"
                               "    BACKGROUND_COLOR: (0,0,255)\n"}},
          {"--frames", "2", "--screenshot", "shot.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    Shot shot(run.dir + "/shot.png");
    ASSERT_NE(shot.surface, nullptr);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{767, 671}, std::pair{400, 300}})
        EXPECT_EQ(shot.at(x, y), kBlue) << x << "," << y;
}

TEST_F(GameRunTest, LaunchStageRefusesWhatIsNoMapAsTheCallersError) {
    start({menus(std::string("[MAIN_MENU]\n    INIT_SCRIPT: ") + kReason +
                 "for _, m in ipairs({ 5, { GRAVITY = '1' }, { DIMENSIONS = '(0x3)' }, "
                 "{ DIMENSIONS = '(2000x3)' }, { DIMENSIONS = '(2x2)', SIZE = '1' }, "
                 "SearchObjects('DEFAULT_CAMERA') }) do print(reason(LaunchStage, m)) end\n")},
          {"--frames", "2"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "map object or table expected, got number\n"
                       "Missing essential information for dimensions\n"
                       "Non-positive dimensions\n"
                       "Map dimensions too large (>1024)\n"
                       "Failed to interpret SIZE\n"
                       "map object or table expected, got userdata\n");
}

// A script renames the stage; CloseUntil from a menu above finds it by the new name.
TEST_F(GameRunTest, CloseUntilFindsAMapStageByTheNameAScriptGaveIt) {
    start({menus("[MAIN_MENU]\n    INIT_SCRIPT: local s = LaunchStage({ DIMENSIONS = '(2x2)' }) "
                 "s.name = 'renamed' LaunchMenu('SUB')\n"
                 "[SUB]\n    INIT_SCRIPT: CloseUntil('renamed') print('until')\n"
                 "    EXIT_SCRIPT: print('exit SUB')\n"
                 "[OTHER]\n    IS_FULLSCREEN\n")},
          {"--frames", "3"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "until\nexit SUB\n");
}

} // namespace
} // namespace qm::test
