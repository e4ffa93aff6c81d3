#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/engine_run.h"

namespace qm::test {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// COMMONS of the fixture reads menus.txt, cameras.txt and maps.txt; each test writes the
// files it needs (a game under games/g, menus that launch it).
class GameRunTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (!run.dir.empty()) std::filesystem::remove_all(run.dir);
    }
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

// reason(f, ...): the text in the last parentheses of the error f raises (the message
// of an argument error without Lua's "bad argument" framing), for the menus and the game.
constexpr const char* kReason = "reason = function(f, ...) local ok, m = pcall(f, ...) "
                                "return ok and 'no error' or string.match(m, '%(([^()]*)%)$') or m end ";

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

TEST_F(GameRunTest, AnActorHandleKeptAfterItsGameClosedRaisesALuaError) {
    start({menus(std::string("[MAIN_MENU]\n    INIT_SCRIPT: ") + kReason + "LaunchGame('G')\n" +
                 "    RETURN_SCRIPT: local hero = self.results.hero "
                 "for _, f in ipairs({ function() return hero.name end, "
                 "function() hero.hp = 1 end, function() return EType(hero) end, "
                 "function() for k in pairs(hero) do end end }) do print(reason(f)) end\n"),
           game(std::string("    INIT_SCRIPT: ") + kReason + "local hero = SearchWorld('h', 'ACTOR') "
                "print(EType(hero), hero.name) "
                "hero.hp = 3 print(hero.hp, reason(function() hero.name = 'x' end)) "
                "print(SearchWorld('h', 'MAP'), reason(SearchWorld, 'h', 'OBJECT')) "
                "CloseSelf({ hero = hero })\n",
                "    FILES: maps.txt\n    FILES: actors.txt\n    FILES: heroes.txt\n"),
           {"games/g/actors.txt", "ACTOR OBJECT\n[HERO]\n    AI:\n        TYPE: SIMPLE\n"},
           {"games/g/heroes.txt", "ACTOR INSTANCE\n[h]\n    INSTANCE_OF: HERO\n"
                                  "    POSITION: (1,2)\n    IN_MAP: M\n"},
           gameMaps(kOneMap)},
          {"--frames", "2"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "actor instance\th\n"
                       "3\tTried to write read-only field\n"
                       "nil\tCannot search for object\n"
                       "Stale actor instance\nStale actor instance\nStale actor instance\n"
                       "Stale actor instance\n");
}

// Instance groups of games, cameras and menus take no properties, and an INSTANCE GAME
// group is a launch while a game runs: each ends the program without a message.
TEST_F(GameRunTest, InstanceGroupsOfGamesCamerasAndMenusEndTheLaunch) {
    for (const char* group : {"GAME INSTANCE\n[G]\n    INIT_SCRIPT: print(1)\n",
                              "CAMERA INSTANCE\n[DEFAULT_CAMERA]\n    X: 1\n",
                              "MENU INSTANCE\n[MAIN_MENU]\n    X: 1\n"}) {
        start({menus(kLaunchFromMainMenu),
               game("", "    FILES: maps.txt\n    FILES: more.txt\n"), gameMaps(kOneMap),
               {"games/g/more.txt", group}},
              {"--frames", "2"});
        EXPECT_EQ(run.status, 1) << group;
        EXPECT_NE(run.err.find("(No further explanation)"), std::string::npos) << run.err;
        std::filesystem::remove_all(run.dir);
        run.dir.clear();
    }
}

TEST_F(GameRunTest, AGameNeedsItsDefaultCamera) {
    start({menus(kLaunchFromMainMenu), {"common/cameras.txt", "CAMERA OBJECT\n[OTHER]\n"
                                        "    POINT_TRACKER: (0 TILES, 0 TILES)\n"
                                        "    DEFINITION_EASING:\n        INSTANT\n"
                                        "    POSITION_EASING:\n        INSTANT\n"},
           game(""), gameMaps(kOneMap)},
          {"--frames", "2"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Camera DEFAULT_CAMERA not found"), std::string::npos) << run.err;
}

// ESCAPE in the game opens PAUSE_MENU; the game is not updated while it is open; ESCAPE
// in the menu closes it and the game goes on (RETURN first).
TEST_F(GameRunTest, EscapePausesTheGameUntilThePauseMenuCloses) {
    start({menus(std::string(kLaunchFromMainMenu) +
                 "[PAUSE_MENU]\n    INIT_SCRIPT: print('pause')\n"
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

} // namespace
} // namespace qm::test
