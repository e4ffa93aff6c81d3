/*
 * Tests the atomic file helpers in a fresh temporary folder. It checks that replaceFile writes
 * bytes exactly, that the new file's permissions follow the umask, and that a replace leaves no
 * temporary file. A failing replace must leave the old target intact. Two seams inject failures:
 * setReplaceInterruption runs a hook ahead of the rename, and setReplaceFault returns an errno for
 * a chosen ReplaceStep. Either way the previous content stays whole.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/platform.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;

class PlatformFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/quillmere-files-XXXXXX";
        dir = mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    static std::string contents(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Counts every entry in the folder, temporaries included, so a leftover temporary shows up as
    // an extra entry.
    size_t entries() const { return std::distance(fs::directory_iterator(dir), {}); }
    std::string dir;
};

TEST_F(PlatformFilesTest, ReplaceWritesBytesVerbatimWithPlainFilePermissions) {
    // Built with an explicit length so the embedded NUL survives; the \r\n checks that no newline
    // translation happens.
    const std::string bytes("a\r\nb\0c\n", 7);
    ASSERT_TRUE(replaceFile(dir, path("key"), bytes));
    EXPECT_EQ(contents(path("key")), bytes);
    std::string read;
    ASSERT_TRUE(readFile(path("key"), read));
    EXPECT_EQ(read, bytes);
    // umask can only be read by setting it, so it is set to 0 and then put straight back.
    mode_t mask = umask(0);
    umask(mask);
    struct stat info;
    ASSERT_EQ(stat(path("key").c_str(), &info), 0);
    // With a umask of 022, for example, the expected mode is 0644.
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
    EXPECT_EQ(entries(), 1u) << "no temporary file stays behind";
}

TEST_F(PlatformFilesTest, FailedReplaceLeavesTheTargetAndNoTemporaryFile) {
    fs::create_directory(path("taken"));
    std::ofstream(path("taken/inside")) << "x";
    // The target is a non-empty directory, so the replace fails; the directory stays and is still
    // the only entry.
    EXPECT_FALSE(replaceFile(dir, path("taken"), "new"));
    EXPECT_TRUE(fs::is_directory(path("taken")));
    EXPECT_EQ(entries(), 1u);
    // The folder for the temporary file does not exist, so the replace cannot even start.
    EXPECT_FALSE(replaceFile(path("absent"), path("absent/key"), "new"));
    // A name too long to exist is missing, as deleting it must not fail.
    EXPECT_EQ(deleteFile(path(std::string(300, 'w'))), FileResult::Missing);
    std::string read;
    EXPECT_FALSE(readFile(path("absent/key"), read));
}

TEST_F(PlatformFilesTest, CrashBeforeTheRenameLeavesThePreviousFileWhole) {
    ASSERT_TRUE(replaceFile(dir, path("save"), "old save"));
    // Forking lets the hook's _exit end only the child, while the parent inspects what is left on
    // disk.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // _exit(0) from the hook stops the child before the rename; exit code 3 would mean the
        // hook never ran.
        setReplaceInterruption([](const std::string&) { _exit(0); });
        replaceFile(dir, path("save"), "new save that never lands");
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the child reached the rename";
    EXPECT_EQ(contents(path("save")), "old save");
    // The two entries are the intact "save" and the temporary file the child left behind.
    EXPECT_EQ(entries(), 2u) << "the crashed write leaves only its own temporary file";
}

// The step the injected fault hits and its errno; a plain global because the seam takes a
// function pointer.
struct InjectedFault {
    ReplaceStep step;
    int error;
};
// Read by the fault callback, which must be a captureless lambda and so cannot capture the loop's
// fault.
InjectedFault injected{ReplaceStep::Create, 0};

TEST_F(PlatformFilesTest, InjectedFaultsFailTheReplaceAndLeaveTheTargetWhole) {
    const std::string old("old\0save\r\n", 11);
    ASSERT_TRUE(replaceFile(dir, path("save"), old));
    // Returns the configured errno only for the chosen step and 0 for every other step.
    setReplaceFault([](ReplaceStep step) { return step == injected.step ? injected.error : 0; });
    for (InjectedFault fault :
         {InjectedFault{ReplaceStep::Create, EACCES}, InjectedFault{ReplaceStep::Write, ENOSPC},
          InjectedFault{ReplaceStep::Sync, EIO}, InjectedFault{ReplaceStep::Rename, EISDIR}}) {
        SCOPED_TRACE(static_cast<int>(fault.step));
        injected = fault;
        EXPECT_FALSE(replaceFile(dir, path("save"), std::string(4096, 'n')));
        EXPECT_EQ(contents(path("save")), old);
        EXPECT_EQ(entries(), 1u) << "no temporary file stays behind";
    }
    // Clearing the seam makes the next replace run normally and succeed.
    setReplaceFault(nullptr);
    EXPECT_TRUE(replaceFile(dir, path("save"), "new"));
    EXPECT_EQ(contents(path("save")), "new");
}

} // namespace
} // namespace qm::platform
