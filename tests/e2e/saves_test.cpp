// Where each game saves: inside its own folder while the player may write there, in the
// player's data folder ($XDG_DATA_HOME/quillmere/...) when not, chosen game by game; and
// `--saves`, which tells it, COMMONS first.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/engine_run.h"
#include "support/locked_folder.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

using Files = std::vector<std::pair<std::string, std::string>>;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return in ? text.str() : "(none)";
}

// Games in folders a and b whose names sort the other way round; MAIN_MENU launches B,
// which prints its save and stores a new one, then closes.
Files twoGames() {
    auto game = [](const char* name, const char* init) {
        return std::string("GAME OBJECT\n[") + name +
               "]\n    FILES: maps.txt\n    INIT_SCRIPT: " + init + "\n";
    };
    const std::string maps = "MAP OBJECT\n[M]\n    DIMENSIONS: (4x4)\n";
    return {
        {"common/menus.txt", "MENU OBJECT\n[MAIN_MENU]\n"
                             "    INIT_SCRIPT: Storage.menu = 'seen' LaunchGame('ALPHA')\n"},
        {"games/a/main.txt", game("ZED", "CloseSelf()")},
        {"games/a/maps.txt", maps},
        {"games/b/main.txt", game("ALPHA", "print(Storage.name) Storage.name = 'Ada' CloseSelf()")},
        {"games/b/maps.txt", maps}};
}

// The player's data folder of the runs: the engine inherits the test's environment.
class SavesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/quillmere-xdg-XXXXXX";
        data = mkdtemp(pattern);
        setenv("XDG_DATA_HOME", data.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_DATA_HOME");
        fs::remove_all(data);
    }
    // Runs with games/b locked (read-only even for root) when lockB is set.
    EngineRun runLocked(const std::vector<std::string>& args, bool lockB) {
        std::unique_ptr<LockedFolder> lock;
        EngineRun run = runEngineBinary("world", args, twoGames(), [&](const std::string& dir) {
            if (lockB) lock = std::make_unique<LockedFolder>(dir + "/games/b");
        });
        locked = lock && lock->refusal != 0;
        return run;
    }
    std::string data;
    bool locked = false;
};

TEST_F(SavesTest, AWritableTreeKeepsEverySaveInsideAndSavesSaysSo) {
    EngineRun run = runLocked({"--saves"}, false);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "COMMONS " + run.dir + "/common/storage\nZED " + run.dir +
                           "/games/a/storage\nALPHA " + run.dir + "/games/b/storage\n");
    EXPECT_FALSE(fs::exists(run.dir + "/common/storage"));

    run = runLocked({"--frames", "3", "--unpaced"}, false);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "nil\n");
    EXPECT_EQ(readFile(run.dir + "/games/b/storage/name"), "Ada");
    EXPECT_EQ(readFile(run.dir + "/common/storage/menu"), "seen");
    EXPECT_TRUE(fs::is_empty(data));
}

// Only the read-only game moves out; the data folder's levels are made by its first save,
// and the next run reads it back from there.
TEST_F(SavesTest, AReadOnlyGameSavesInTheDataFolderAndReadsItBack) {
    EngineRun run = runLocked({"--saves"}, true);
    if (!locked) GTEST_SKIP() << "no way to make a folder read-only here";
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "COMMONS " + run.dir + "/common/storage\nZED " + run.dir +
                           "/games/a/storage\nALPHA " + data + "/quillmere/games/b/storage\n");

    const std::string saved = data + "/quillmere/games/b/storage/name";
    for (const char* expected : {"nil\n", "Ada\n"}) {
        run = runLocked({"--frames", "3", "--unpaced"}, true);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, expected);
        EXPECT_EQ(readFile(saved), "Ada");
        EXPECT_FALSE(fs::exists(run.dir + "/games/b/storage"));
        EXPECT_EQ(readFile(run.dir + "/common/storage/menu"), "seen");
    }
}

} // namespace
} // namespace qm::test
