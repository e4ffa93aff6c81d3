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

} // namespace
} // namespace qm::test
