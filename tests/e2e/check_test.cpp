// `--check [GAME]`: every game read, launched and its maps' grids built, with no stage and
// no trigger; the first fault is the usual fatal report.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/engine_run.h"

namespace qm::test {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class CheckTest : public ::testing::Test {
  protected:
    void check(Files files, std::vector<std::string> args) {
        args.insert(args.begin(), "--check");
        run = runEngineBinary("world", args, files);
    }
    // The report after its first line (the line names the engine's source position).
    std::string reportBody() const {
        EXPECT_EQ(run.err.rfind("ERROR ", 0), 0u) << run.err;
        std::size_t newline = run.err.find('\n');
        return newline == std::string::npos ? "" : run.err.substr(newline + 1);
    }
    EngineRun run;
};

// Two games whose folder order differs from their names' order; every trigger prints, so
// output other than the ok lines would show one ran.
Files twoGames(const std::string& extraMapLines = "") {
    const std::string menus = "MENU OBJECT\n"
                              "[MAIN_MENU]\n    INIT_SCRIPT: print('menu init')\n"
                              "[PAUSE_MENU]\n    IS_FULLSCREEN\n";
    auto game = [](const char* name) {
        return std::string("GAME OBJECT\n[") + name +
               "]\n    FILES: maps.txt\n    INIT_SCRIPT: print('init')\n"
               "    EXIT_SCRIPT: print('exit')\n";
    };
    const std::string maps = "MAP OBJECT\n[M]\n    DIMENSIONS: (8x8)\n    CANVAS:\n"
                             "        TILES:\n            T RED: (2,1,0)\n" +
                             extraMapLines;
    return {{"common/menus.txt", menus},
            {"games/a/main.txt", game("ZED")},
            {"games/a/maps.txt", maps},
            {"games/b/main.txt", game("ALPHA")},
            {"games/b/maps.txt", maps}};
}

TEST_F(CheckTest, EveryGameIsOkInFolderOrderWithoutRunningATrigger) {
    check(twoGames(), {});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "ok COMMONS\nok ZED\nok ALPHA\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(CheckTest, ANamedGameIsTheOnlyOneChecked) {
    check(twoGames(), {"ALPHA"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "ok COMMONS\nok ALPHA\n");
}

TEST_F(CheckTest, AnUnknownGameIsAUsageFault) {
    for (const char* name : {"NOPE", "COMMONS"}) {
        check(twoGames(), {name});
        EXPECT_EQ(run.status, 2) << name;
        EXPECT_EQ(run.out, "") << name;
        EXPECT_EQ(run.err, std::string("quillmere: no game named ") + name + "\n");
    }
}

// A tile name is resolved only when a map's grid is built, which a normal run does when a
// screen first looks at the map; the check builds every grid.
TEST_F(CheckTest, AnUnknownTileOfAnyMapIsTheFatalReport) {
    check(twoGames("            T GREEN: (3,3,0)\n"), {});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "ok COMMONS\n");
    EXPECT_EQ(reportBody(),
              "maps.txt,7: M: Error with tile name T GREEN: No tile with given name in tileset\n");
}

TEST_F(CheckTest, ADefinitionFaultInAGameFileIsReportedWithItsPlace) {
    Files files = twoGames();
    files.push_back({"games/b/maps.txt", "MAP OBJECT\n[M]\n    DIMENSIONS: (8x8)\n"
                                         "    SPEED: 3\n"});
    check(files, {});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "ok COMMONS\nok ZED\n");
    EXPECT_EQ(reportBody(), "maps.txt,4: M: Failed to interpret SPEED\n");
}

// Definition scripts run during a check, but a check changes no file: what they store or
// delete goes nowhere, and what they read is what is on disk.
TEST_F(CheckTest, StorageWritesOfDefinitionScriptsChangeNoSave) {
    Files files = twoGames();
    files.insert(files.end(),
                 {{"games/a/main.txt", "GAME OBJECT\n[ZED]\n    FILES: maps.txt\n"
                                       "    FILES: saves.lua\n"},
                  {"games/a/saves.lua", "Storage.save = 'changed' Storage.other = nil "
                                        "Storage.new = 'v' print(Storage.save, Storage.other, "
                                        "Storage.new)\n"},
                  {"games/a/storage/save", "the player's"},
                  {"games/a/storage/other", "kept"}});
    check(files, {});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "ok COMMONS\nthe player's\tkept\tnil\nok ZED\nok ALPHA\n");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(run.dir + "/games/a/storage"))
        left.push_back(entry.path().filename().string() + "=" + readFile(entry.path()));
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"other=kept", "save=the player's"}));
}

TEST_F(CheckTest, TheCheckTakesNoOtherArgument) {
    check(twoGames(), {"ALPHA", "ZED"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("quillmere: unknown option ZED\n", 0), 0u) << run.err;
}

} // namespace
} // namespace qm::test
