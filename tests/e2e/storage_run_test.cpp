#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/engine_run.h"

namespace qm::test {
namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A save written in one run is what the next run reads, from the folder of COMMONS while
// no game runs.
TEST(StorageRunTest, ASaveOutlivesTheRunThatWroteIt) {
    const std::string menus = "MENU OBJECT\n"
                              "[MAIN_MENU]\n"
                              "    INIT_SCRIPT: print(Storage.player) Storage.player = 'Ada'\n";
    EngineRun first = runEngineBinary("stages", {"--frames", "2", "--unpaced"},
                                      {{"common/menus.txt", menus}});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, "nil\n");
    std::string saved = readAll(first.dir + "/common/storage/player");
    std::filesystem::remove_all(first.dir);
    EXPECT_EQ(saved, "Ada");

    EngineRun second = runEngineBinary(
        "stages", {"--frames", "2", "--unpaced"},
        {{"common/menus.txt", menus}, {"common/storage/player", saved}});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, "Ada\n");
    std::filesystem::remove_all(second.dir);
}

} // namespace
} // namespace qm::test
