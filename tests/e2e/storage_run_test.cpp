/*
 * Each test runs the engine binary on the "stages" fixture with a MAIN_MENU init script that uses
 * Storage, then checks what it printed and what lies in common/storage. The first test feeds one
 * run's saved file into a second run. The second checks that an overlong key raises an argument
 * error that pcall catches, with nothing written. The third locks the storage folder through the
 * hook given the run's folder, unlocks it after the run, and skips when the lock could not refuse
 * writes.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "e2e/engine_run.h"
#include "support/locked_folder.h"

namespace qm::test {
namespace {

// Reads the whole file as raw bytes, so a save is compared exactly as stored.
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
    EngineRun first =
        runEngineBinary("stages", {"--frames", "2", "--unpaced"}, {{"common/menus.txt", menus}});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, "nil\n");
    // The key names the file under common/storage, and the file holds the bare value with no
    // quoting or newline.
    std::string saved = readAll(first.dir + "/common/storage/player");
    EXPECT_EQ(saved, "Ada");

    // The second run starts with the first run's bytes already on disk, so printing "Ada" proves
    // they were read back.
    EngineRun second =
        runEngineBinary("stages", {"--frames", "2", "--unpaced"},
                        {{"common/menus.txt", menus}, {"common/storage/player", saved}});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, "Ada\n");
}

// A script's mistake, not a fault of the disk: pcall catches it and the run goes on.
TEST(StorageRunTest, AKeyTooLongForAFileIsAnArgumentErrorThatPcallCatches) {
    // 'v' stores a value and false becomes nil, which deletes. Both use the long key, so both must
    // be refused. string.match drops the location prefix from the message.
    const std::string menus =
        "MENU OBJECT\n"
        "[MAIN_MENU]\n"
        "    INIT_SCRIPT: local key = string.rep('k', 5000) "
        "for _, value in ipairs({'v', false}) do "
        "local ok, e = pcall(function() Storage[key] = value or nil end) "
        "print(ok, string.match(e, 'bad argument.*')) end print(Storage[key])\n";
    EngineRun run =
        runEngineBinary("stages", {"--frames", "2", "--unpaced"}, {{"common/menus.txt", menus}});
    EXPECT_EQ(run.status, 0) << run.err;
    // The key is the second argument of __newindex, after the table.
    const std::string refused = "false\tbad argument #2 to '__newindex' (Storage key too long)\n";
    EXPECT_EQ(run.out, refused + refused + "nil\n");
    // Not even the folder exists, so the key is refused before the disk is touched.
    EXPECT_FALSE(std::filesystem::exists(run.dir + "/common/storage"));
}

// The storage folder refuses the write: a fatal report that names the file and the
// system's reason, and the save that was there survives.
TEST(StorageRunTest, AWriteTheFolderRefusesIsAReportWithTheReasonAndKeepsTheOldSave) {
    const std::string menus = "MENU OBJECT\n"
                              "[MAIN_MENU]\n"
                              "    INIT_SCRIPT: print(Storage.player) Storage.player = 'Bob'\n";
    std::unique_ptr<LockedFolder> lock;
    EngineRun run = runEngineBinary("stages", {"--frames", "2", "--unpaced"},
                                    {{"common/menus.txt", menus}, {"common/storage/player", "Ada"}},
                                    [&lock](const std::string& dir) {
                                        lock =
                                            std::make_unique<LockedFolder>(dir + "/common/storage");
                                    });
    ASSERT_TRUE(lock) << run.err;
    int refusal = lock->refusal;
    lock.reset();
    std::string saved = readAll(run.dir + "/common/storage/player");
    std::size_t files =
        std::distance(std::filesystem::directory_iterator(run.dir + "/common/storage"),
                      std::filesystem::directory_iterator());
    // A refusal of 0 means the locked folder still took writes, so there is nothing to test.
    if (refusal == 0) GTEST_SKIP() << "no way to make a folder read-only here";

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Ada\n");
    const std::string message = "/common/storage/player: " + std::string(std::strerror(refusal));
    std::size_t at = run.err.find("\nCould not write storage file ");
    ASSERT_NE(at, std::string::npos) << run.err;
    // Only the report's own line is checked, and only its ending, since the path before it
    // includes the run's folder.
    std::size_t end = run.err.find('\n', at + 1);
    EXPECT_TRUE(run.err.substr(at + 1, end - at - 1).ends_with(message)) << run.err;
    EXPECT_EQ(saved, "Ada");
    // Only the old save is left, so nothing the failed write created stays behind.
    EXPECT_EQ(files, 1u) << "temporary file left";
}

} // namespace
} // namespace qm::test
