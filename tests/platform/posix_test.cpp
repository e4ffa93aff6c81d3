/*
 * Tests the POSIX platform helpers, each in a fresh temporary folder. It covers directory listing,
 * the executable's own folder and identity of files through links, and the result codes from
 * creating and removing entries. It also checks paths well over 256 bytes and the monotonic clock.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/platform.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;

class PlatformTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/quillmere-platform-XXXXXX";
        dir = mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    std::string dir;
};

TEST_F(PlatformTest, ListsDirectoriesOnlyIncludingDotNamesAndLinksToDirectories) {
    fs::create_directory(path("alpha"));
    fs::create_directory(path(".hidden"));
    std::ofstream(path("plain.txt")) << "x";
    fs::create_directory_symlink(path("alpha"), path("linked"));
    // A link to a directory is listed and a link to a file is not; listing order is unspecified,
    // so the names are sorted.
    fs::create_symlink(path("plain.txt"), path("filelink"));
    std::vector<std::string> names;
    ASSERT_EQ(listDirectories(dir, names), ListResult::Ok);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "alpha", "linked"}));
}

TEST_F(PlatformTest, ListingAMissingDirectoryReportsNotFound) {
    std::vector<std::string> names;
    // A missing path gives NotFound, whereas a path that is a regular file gives Failed.
    EXPECT_EQ(listDirectories(path("absent"), names), ListResult::NotFound);
    std::ofstream(path("file")) << "x";
    EXPECT_EQ(listDirectories(path("file"), names), ListResult::Failed);
}

TEST_F(PlatformTest, ExecutableDirectoryHoldsTheRunningProgram) {
    std::string exeDir = executableDirectory();
    ASSERT_FALSE(exeDir.empty());
    EXPECT_EQ(exeDir.back(), '/');
    // Expects the running test binary to be named quillmere_tests.
    EXPECT_TRUE(fs::exists(exeDir + "quillmere_tests"));
}

TEST_F(PlatformTest, FileIdentityTellsLinksToTheSameFileFromCopies) {
    std::ofstream(path("a.txt")) << "same";
    std::ofstream(path("b.txt")) << "same";
    fs::create_hard_link(path("a.txt"), path("hard.txt"));
    FileIdentity a, b, hard;
    ASSERT_TRUE(fileIdentity(path("a.txt"), a));
    ASSERT_TRUE(fileIdentity(path("b.txt"), b));
    // The "./" detour and the hard link still give the same identity, while a separate file with
    // equal content does not.
    ASSERT_TRUE(fileIdentity(path("./hard.txt"), hard));
    EXPECT_EQ(a, hard);
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(fileIdentity(path("missing"), a));
}

TEST_F(PlatformTest, FilesAndDirectoriesAreCreatedAndRemoved) {
    EXPECT_EQ(createDirectory(path("d")), FileResult::Ok);
    // Creating over an existing entry gives Exists, and a missing parent gives Missing.
    EXPECT_EQ(createDirectory(path("d")), FileResult::Exists);
    EXPECT_EQ(createDirectory(path("absent/d")), FileResult::Missing);
    EXPECT_TRUE(isDirectory(path("d")));
    std::ofstream(path("d/f")) << "x";
    EXPECT_TRUE(fileExists(path("d/f")));
    int64_t seconds = 0;
    EXPECT_TRUE(modificationTime(path("d/f"), seconds));
    EXPECT_GT(seconds, 0);
    // NotEmpty is returned while "f" is still inside.
    EXPECT_EQ(removeDirectory(path("d")), FileResult::NotEmpty);
    EXPECT_EQ(deleteFile(path("d/f")), FileResult::Ok);
    EXPECT_EQ(deleteFile(path("d/f")), FileResult::Missing);
    EXPECT_FALSE(fileExists(path("d/f")));
    EXPECT_FALSE(modificationTime(path("d/f"), seconds));
    EXPECT_EQ(removeDirectory(path("d")), FileResult::Ok);
    EXPECT_EQ(removeDirectory(path("d")), FileResult::Missing);
}

// Removing takes only what its name says: rmdir's and unlink's outcomes, never a link's
// target.
TEST_F(PlatformTest, RemovingTakesOnlyItsOwnKindOfEntry) {
    fs::create_directory(path("d"));
    std::ofstream(path("f")) << "x";
    fs::create_directory_symlink(path("d"), path("dlink"));
    // A regular file, a link to a directory and a path through a file all give Missing; the link
    // is not followed.
    EXPECT_EQ(removeDirectory(path("f")), FileResult::Missing);
    EXPECT_EQ(removeDirectory(path("dlink")), FileResult::Missing);
    EXPECT_EQ(removeDirectory(path("f/sub")), FileResult::Missing);
    // Deleting a directory fails, and deleting the link removes only the link, leaving "d" in
    // place.
    EXPECT_EQ(deleteFile(path("d")), FileResult::Failed);
    EXPECT_TRUE(isDirectory(path("d")));
    EXPECT_TRUE(fileExists(path("f")));
    EXPECT_EQ(deleteFile(path("dlink")), FileResult::Ok);
    EXPECT_TRUE(isDirectory(path("d")));
    // Creating over a regular file gives Exists; creating beneath one gives Missing.
    EXPECT_EQ(createDirectory(path("f")), FileResult::Exists);
    EXPECT_EQ(createDirectory(path("f/sub")), FileResult::Missing);
}

TEST_F(PlatformTest, PathsLongerThan256BytesWork) {
    std::string deep = dir;
    // Twelve levels of 41 bytes each ("/" plus 40 letters) add 492 bytes to the temporary folder's
    // path.
    for (int i = 0; i < 12; ++i) {
        deep += "/" + std::string(40, 'a' + i);
        ASSERT_EQ(createDirectory(deep), FileResult::Ok);
    }
    ASSERT_GT(deep.size(), 400u);
    std::ofstream(deep + "/f") << "x";
    EXPECT_TRUE(fileExists(deep + "/f"));
    std::vector<std::string> names;
    EXPECT_EQ(listDirectories(deep, names), ListResult::Ok);
}

TEST(ClockTest, MonotonicClockDoesNotGoBackwards) {
    int64_t before = monotonicNanoseconds();
    // After sleeping 1000 nanoseconds, the clock must have moved by at least that much.
    sleepNanoseconds(1000);
    EXPECT_GE(monotonicNanoseconds(), before + 1000);
}

} // namespace
} // namespace qm::platform
