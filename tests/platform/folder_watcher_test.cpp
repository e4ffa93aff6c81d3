/*
 * Exercises FolderWatcher on a temporary tree. Each test arms a watch, makes edits and then drives
 * collect and takeSettled with explicit times instead of the clock, so the settling rule is
 * checked exactly and without sleeping. collect gathers what the kernel has queued and stamps it
 * with the time it is given. takeSettled(now, window) returns full paths only once the window has
 * passed since the last collected change. Edits under "storage" and to files whose extension is
 * not in the watcher's list yield nothing.
 */
#include "platform/folder_watcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace qm::platform {
namespace {

namespace fs = std::filesystem;

// The settle window: a change collected at 1000 is still held back at 1199 and handed out at 1200.
constexpr int64_t kSettle = 200;

class FolderWatcherTest : public ::testing::Test {
  public:
    void SetUp() override {
        // mkdtemp fills in the trailing XXXXXX in place, so the pattern must be a writable array;
        // dir keeps a copy of the result.
        char pattern[] = "/tmp/quillmere-watch-XXXXXX";
        dir = mkdtemp(pattern);
        fs::create_directories(dir + "/maps/old");
        fs::create_directories(dir + "/storage");
        // Each case starts from these four files holding "before", so most edits change files that
        // already exist.
        for (const char* name : {"main.txt", "maps/m.txt", "maps/old/a.png", "storage/key.txt"})
            write(name, "before");
    }
    void TearDown() override {
        // Gives the owner full rights first, so remove_all can still descend if the folder's mode
        // was narrowed.
        fs::permissions(dir, fs::perms::owner_all);
        fs::remove_all(dir);
    }
    void write(const std::string& name, const std::string& text) const {
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete when write returns.
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    std::string dir;
};

// Each edit is made after the watch is in place; the kernel has queued its events when the
// calls return, so one collect at time 1000 sees all of it.
TEST_F(FolderWatcherTest, EachWayOfSavingIsOneChangeOfTheFileOnceSettled) {
    struct Case {
        const char* what;
        std::function<void(FolderWatcherTest&)> edit;
        // Order matters: paths come back in the order each file was first touched, not last
        // touched.
        std::vector<std::string> changed; // relative to the folder
    };
    // A rename away reports the old name only, since main.bak has no watched extension.
    const Case cases[] = {
        {"write", [](FolderWatcherTest& t) { t.write("main.txt", "after"); }, {"main.txt"}},
        {"write in pieces",
         [](FolderWatcherTest& t) {
             std::ofstream out(t.path("maps/m.txt"));
             out << "a" << std::flush << "b" << std::flush;
         },
         {"maps/m.txt"}},
        {"temporary file renamed over",
         [](FolderWatcherTest& t) {
             // Neither helper name ends in a watched extension (".swp", ".txt~"), so only the
             // rename's target is reported.
             t.write("maps/.m.txt.swp", "x");
             t.write("maps/m.txt~", "x");
             fs::rename(t.path("maps/m.txt~"), t.path("maps/m.txt"));
         },
         {"maps/m.txt"}},
        {"deleted and made again",
         [](FolderWatcherTest& t) {
             // Removing and recreating the same path within one collect still counts as a single
             // change.
             fs::remove(t.path("maps/old/a.png"));
             t.write("maps/old/a.png", "again");
         },
         {"maps/old/a.png"}},
        {"deleted", [](FolderWatcherTest& t) { fs::remove(t.path("main.txt")); }, {"main.txt"}},
        {"renamed away",
         [](FolderWatcherTest& t) { fs::rename(t.path("main.txt"), t.path("main.bak")); },
         {"main.txt"}},
        {"two files, first touched first",
         [](FolderWatcherTest& t) {
             // a.png is touched again after main.txt but keeps its first place in the result.
             t.write("maps/old/a.png", "1");
             t.write("main.txt", "2");
             t.write("maps/old/a.png", "3");
         },
         {"maps/old/a.png", "main.txt"}},
        {"a new folder with a file in it",
         [](FolderWatcherTest& t) {
             // The folder appears after the watch is armed, yet its file is still reported.
             fs::create_directories(t.path("new/deeper"));
             t.write("new/deeper/s.lua", "x");
         },
         {"new/deeper/s.lua"}},
        {"saves and other kinds of file",
         [](FolderWatcherTest& t) {
             // Files under the folder named to watchTree and the .md file are both ignored, so
             // nothing is handed out.
             t.write("storage/key.txt", "saved");
             t.write("storage/other.txt", "saved");
             t.write("notes.md", "x");
         },
         {}},
    };
    for (const Case& c : cases) {
        FolderWatcher watcher({".txt", ".png", ".lua"});
        std::string error;
        ASSERT_TRUE(watcher.watchTree(dir, "storage", error)) << error;
        c.edit(*this);
        watcher.collect(1000);
        // One step before the window closes, nothing is released yet.
        EXPECT_TRUE(watcher.takeSettled(1000 + kSettle - 1, kSettle).empty()) << c.what;
        std::vector<std::string> expected;
        for (const std::string& name : c.changed)
            expected.push_back(path(name));
        EXPECT_EQ(watcher.takeSettled(1000 + kSettle, kSettle), expected) << c.what;
        // Handed out once.
        watcher.collect(5000);
        // After the hand-out, a later collect and a much later take find nothing, so a change is
        // never given twice.
        EXPECT_TRUE(watcher.takeSettled(9000, kSettle).empty()) << c.what;
        // Rebuilds the tree in a fresh temporary folder, so the next case starts from the four
        // original files.
        TearDown();
        SetUp();
    }
}

TEST_F(FolderWatcherTest, AChangeWhileSettlingPutsTheHandOutOff) {
    FolderWatcher watcher({".txt"});
    std::string error;
    ASSERT_TRUE(watcher.watchTree(dir, "", error)) << error;
    write("main.txt", "1");
    watcher.collect(1000);
    write("maps/m.txt", "2");
    // The second change, at 1150, restarts the window for everything pending. At 1300 the first
    // change is 300 old but is still held. At 1350, which is 1150 + 200, both are released
    // together.
    watcher.collect(1150);
    EXPECT_TRUE(watcher.takeSettled(1300, kSettle).empty());
    EXPECT_EQ(watcher.takeSettled(1350, kSettle),
              (std::vector<std::string>{path("main.txt"), path("maps/m.txt")}));
}

TEST_F(FolderWatcherTest, AFolderThatCannotBeWatchedIsNamed) {
    FolderWatcher watcher({".txt"});
    std::string error;
    // The error text is the path, a colon and the system's description of the failure.
    EXPECT_FALSE(watcher.watchTree(dir + "/missing", "", error));
    EXPECT_EQ(error, dir + "/missing: No such file or directory");
}

} // namespace
} // namespace qm::platform
