/*
 * Each test runs the engine on the "world" fixture with menus and games written in as extra files,
 * then checks the printed output and the files left in the run directory. gameFiles and oneMap lay
 * out a one-map game under games/<folder>, whose init script is given by the caller. The first
 * test checks that Storage values stay in separate folders for COMMONS and each game; the second
 * checks that SearchWorld finds nothing while only menus run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/engine_run.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
    // Binary mode, so the bytes compared are exactly those the engine wrote.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::pair<std::string, std::string> gameFiles(const std::string& folder, const std::string& name,
                                              const std::string& init) {
    return {"games/" + folder + "/main.txt",
            "GAME OBJECT\n[" + name + "]\n    FILES: maps.txt\n    INIT_SCRIPT: " + init + "\n"};
}

std::pair<std::string, std::string> oneMap(const std::string& folder) {
    return {"games/" + folder + "/maps.txt", "MAP OBJECT\n[M]\n    DIMENSIONS: (4x4)\n"};
}

// Each game keeps its own saves, COMMONS its own while no game runs, and what one game
// read is never answered to another from the read cache.
TEST(GameStorageTest, EachGameReadsAndWritesItsOwnFolder) {
    EngineRun run = runEngineBinary(
        "world", {"--frames", "4", "--unpaced"},
        {{"common/menus.txt",
          "MENU OBJECT\n"
          "[MAIN_MENU]\n"
          "    INIT_SCRIPT: Storage.k = 'commons' print(Storage.k) LaunchGame('G')\n"
          "    RETURN_SCRIPT: print(Storage.k) if not second then second = true "
          "LaunchGame('H') end\n"},
         gameFiles("g", "G", "print(Storage.k) Storage.k = 'g' print(Storage.k) CloseSelf()"),
         oneMap("g"),
         gameFiles("h", "H", "print(Storage.k) CloseSelf()"),
         oneMap("h")});
    EXPECT_EQ(run.status, 0) << run.err;
    // Traced: MAIN_MENU prints commons; G sees nil, writes g, prints g; back in MAIN_MENU commons
    // again; H sees nil, not G's cached g; back again commons.
    EXPECT_EQ(run.out, "commons\nnil\ng\ncommons\nnil\ncommons\n");
    fs::path dir = run.dir;
    EXPECT_EQ(readAll(dir / "common/storage/k"), "commons");
    EXPECT_EQ(readAll(dir / "games/g/storage/k"), "g");
    // H only read Storage, so no storage folder was made for it.
    EXPECT_FALSE(fs::exists(dir / "games/h/storage"));
}

TEST(GameStorageTest, SearchWorldFindsNothingWhileOnlyMenusRun) {
    EngineRun run = runEngineBinary(
        "world", {"--frames", "2", "--unpaced"},
        {{"common/menus.txt", "MENU OBJECT\n[MAIN_MENU]\n    INIT_SCRIPT: print(SearchWorld('M'), "
                              "SearchWorld('h', 'ACTOR'))\n"}});
    EXPECT_EQ(run.status, 0) << run.err;
    // Both nils print as one line, separated by a tab.
    EXPECT_EQ(run.out, "nil\tnil\n");
}

} // namespace
} // namespace qm::test
