#include "script/storage.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/platform.h"
#include "script/lua_fixture.h"
#include "script/script_state.h"
#include "support/fatal.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

constexpr LuaRegistrar kStorageRegistrars[] = {registerStorageGlobal};
const LuaSetupPlan kStoragePlan{.storage = kStorageRegistrars};

constexpr const char* kOutside =
    "File name used with Storage falls outside of the storage directory";

// Storage of a COMMONS folder of its own beside the test executable (no game runs).
class StorageTest : public LuaTest {
  protected:
    const LuaSetupPlan& plan() override { return kStoragePlan; }
    void SetUp() override {
        LuaTest::SetUp();
        folder = "storage-test-" + std::to_string(getpid());
        base = platform::executableDirectory() + folder;
        fs::create_directory(base);
        scriptState().folders.commons = folder;
    }
    void TearDown() override {
        fs::remove_all(base);
        LuaTest::TearDown();
    }
    // As the engine spells it: the executable's directory keeps its separator.
    std::string storage() const {
        return platform::executableDirectory() + "/" + folder + "/storage";
    }
    std::string file(const std::string& key) const { return storage() + "/" + key; }
    static std::string contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string folder;
    std::string base; // the COMMONS folder
};

TEST_F(StorageTest, NeverWrittenKeyReadsNilAndCreatesNothing) {
    run("value = Storage.score");
    EXPECT_EQ(global("value"), "nil");
    EXPECT_FALSE(fs::exists(base + "/storage"));
}

TEST_F(StorageTest, WriteReadDeleteRemovesTheFolderWithItsLastKey) {
    run("Storage.a = 'first' Storage.b = 'second' a, b = Storage.a, Storage.b");
    EXPECT_EQ(global("a"), "first");
    EXPECT_EQ(global("b"), "second");
    EXPECT_EQ(contents(file("a")), "first");
    run("Storage.a = nil a = Storage.a");
    EXPECT_EQ(global("a"), "nil");
    EXPECT_FALSE(fs::exists(file("a")));
    EXPECT_TRUE(fs::exists(base + "/storage")) << "b is still stored";
    run("Storage.b = nil Storage.never = nil");
    EXPECT_FALSE(fs::exists(base + "/storage"));
}

TEST_F(StorageTest, ValuesRoundTripByteForByte) {
    run("v = 'line one\\nline two\\r\\n\\0after zero\\n' Storage.text = v same = Storage.text == v "
        "size = #Storage.text");
    EXPECT_EQ(global("same"), "true");
    EXPECT_EQ(global("size"), "31");
    EXPECT_EQ(contents(file("text")), std::string("line one\nline two\r\n\0after zero\n", 31));
}

// A key longer than a file name may be (or than a whole path may be) can never have been
// stored: it reads nil, and writing or deleting it is the script's error, raised before any
// file is touched. The longest name the file system takes is still a key.
TEST_F(StorageTest, AKeyTooLongForAFileNameReadsNilAndCannotBeWrittenOrDeleted) {
    const long longest = pathconf(base.c_str(), _PC_NAME_MAX);
    ASSERT_GT(longest, 0);
    for (long length : {longest + 1, 5000L}) {
        std::string key = "string.rep('w', " + std::to_string(length) + ")";
        SCOPED_TRACE(length);
        run(("value = Storage[" + key + "]").c_str());
        EXPECT_EQ(global("value"), "nil");
        for (const char* value : {"'v'", "nil"}) {
            std::string error = attempt("Storage[" + key + "] = " + value);
            EXPECT_NE(error.find("bad argument #2 to '__newindex' (Storage key too long)"),
                      std::string::npos)
                << error;
        }
    }
    EXPECT_FALSE(fs::exists(base + "/storage"));
    std::string fits = "string.rep('w', " + std::to_string(longest) + ")";
    run(("Storage[" + fits + "] = 'v' value = Storage[" + fits + "]").c_str());
    EXPECT_EQ(global("value"), "v");
}

// A content check runs definition scripts without changing the player's saves.
TEST_F(StorageTest, WhileReadOnlyWritesAndDeletesTouchNoFileAndReadsSeeTheDisk) {
    run("Storage.kept = 'on disk' Storage.gone = 'on disk too'");
    scriptState().storageReadOnly = true;
    run("Storage.kept = 'changed' Storage.gone = nil Storage.new = 'v' "
        "kept, gone, new = Storage.kept, Storage.gone, Storage.new");
    std::string refused = attempt("Storage['a/b'] = 'v'");
    scriptState().storageReadOnly = false;
    EXPECT_EQ(global("kept"), "on disk");
    EXPECT_EQ(global("gone"), "on disk too");
    EXPECT_EQ(global("new"), "nil");
    EXPECT_NE(refused.find(kOutside), std::string::npos) << refused;
    EXPECT_EQ(contents(file("kept")), "on disk");
    EXPECT_EQ(contents(file("gone")), "on disk too");
    EXPECT_FALSE(fs::exists(file("new")));
}

TEST_F(StorageTest, NumberKeysAreTheirStringForm) {
    run("Storage[1] = 'one' a = Storage['1'] Storage['1'] = 'uno' b = Storage[1]");
    EXPECT_EQ(global("a"), "one");
    EXPECT_EQ(global("b"), "uno");
    EXPECT_EQ(contents(file("1")), "uno");
}

TEST_F(StorageTest, KeysOutsideTheFolderAreRefusedBeforeAnyFileIsTouched) {
    const char* keys[] = {"'a/b'", "'a\\\\b'",    "''",      "'.'",
                          "'..'",  "'../escape'", "'a\\0b'", "'/etc/passwd'"};
    for (const char* key : keys) {
        for (std::string statement :
             {std::string("return Storage[") + key + "]", std::string("Storage[") + key + "] = 'x'",
              std::string("Storage[") + key + "] = nil"}) {
            std::string error = attempt(statement);
            EXPECT_NE(error.find("bad argument #2 to '__"), std::string::npos) << error;
            EXPECT_NE(error.find(std::string("index' (") + kOutside + ")"), std::string::npos)
                << statement << ": " << error;
        }
    }
    EXPECT_FALSE(fs::exists(base + "/storage"));
    EXPECT_FALSE(fs::exists(base + "/escape"));
}

TEST_F(StorageTest, ValuesMustBeStringsOrNil) {
    for (const char* value : {"1", "true", "{}", "Storage"}) {
        std::string error = attempt(std::string("Storage.k = ") + value);
        EXPECT_NE(error.find("bad argument #3 to '__newindex' (string or nil expected, got "),
                  std::string::npos)
            << value << ": " << error;
    }
    EXPECT_NE(attempt("return Storage[{}]").find("bad argument #2"), std::string::npos);
}

TEST_F(StorageTest, CacheIsCheckedByModificationTimeAndDroppedByWritesAndClearing) {
    run("Storage.k = 'mine' first = Storage.k");
    EXPECT_EQ(global("first"), "mine");
    // Another program rewrites the file but keeps its time: the cached text answers.
    struct stat before;
    ASSERT_EQ(stat(file("k").c_str(), &before), 0);
    std::ofstream(file("k"), std::ios::binary | std::ios::trunc) << "theirs";
    timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, file("k").c_str(), times, 0), 0);
    run("same_second = Storage.k");
    EXPECT_EQ(global("same_second"), "mine");
    // A different time is seen.
    times[1].tv_sec += 5;
    ASSERT_EQ(utimensat(AT_FDCWD, file("k").c_str(), times, 0), 0);
    run("later = Storage.k");
    EXPECT_EQ(global("later"), "theirs");
    // Our own writes within the same second are never answered from the cache.
    run("Storage.k = 'again' a = Storage.k Storage.k = 'and again' b = Storage.k");
    EXPECT_EQ(global("a"), "again");
    EXPECT_EQ(global("b"), "and again");
    // Clearing forgets the cached text even when the time is unchanged.
    ASSERT_EQ(stat(file("k").c_str(), &before), 0);
    std::ofstream(file("k"), std::ios::binary | std::ios::trunc) << "outside";
    timespec kept[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, file("k").c_str(), kept, 0), 0);
    clearStorageCache();
    run("cleared = Storage.k");
    EXPECT_EQ(global("cleared"), "outside");
}

TEST_F(StorageTest, FileSystemFailuresAreFatalReports) {
    // A bare report names only where it was raised; the test terminator's exception then
    // surfaces as the failed script call, a report of its own.
    const std::regex bare("^ERROR F6F3F94EEBF972C:[0-9]+\nERROR ");
    // The folder cannot be created where a file of that name stands.
    std::ofstream(base + "/storage") << "not a folder";
    auto report = captureFatal([&] { run("Storage.k = 'v'"); });
    ASSERT_TRUE(report);
    EXPECT_NE(report->find("\nCould not create storage directory at " + storage() + "\n"),
              std::string::npos)
        << *report;
    fs::remove(base + "/storage");
    // A key whose file is a folder can be neither replaced nor deleted.
    fs::create_directories(file("k") + "/inside");
    report = captureFatal([&] { run("Storage.k = 'v'"); });
    ASSERT_TRUE(report);
    EXPECT_NE(report->find("\nCould not write storage file " + file("k") + ": Is a directory\n"),
              std::string::npos)
        << *report;
    EXPECT_TRUE(fs::is_directory(file("k") + "/inside"));
    EXPECT_EQ(std::distance(fs::directory_iterator(storage()), {}), 1) << "temporary file left";
    report = captureFatal([&] { run("Storage.k = nil"); });
    ASSERT_TRUE(report);
    EXPECT_NE(report->find("\nCould not delete file " + file("k") + "\n"), std::string::npos)
        << *report;
    // A read that cannot be completed.
    report = captureFatal([&] { run("return Storage.k"); });
    ASSERT_TRUE(report);
    EXPECT_TRUE(std::regex_search(*report, bare)) << *report;
}

// Which step of the file writer fails, and how; read by the fault seam.
struct StorageFault {
    const char* name;
    platform::ReplaceStep step;
    int error;
    const char* reason; // as the report gives it
};
StorageFault activeFault{};

// The report names the file and the system's reason, whichever step failed.
TEST_F(StorageTest, StorageFaultsAreFatalAndKeepThePreviousSaveByteIdentical) {
    const std::string save("level=3\r\nname=\0x\n", 17);
    run("Storage.save = 'level=3\\r\\nname=\\0x\\n'");
    ASSERT_EQ(contents(file("save")), save);
    platform::setReplaceFault([](platform::ReplaceStep step) {
        return step == activeFault.step ? activeFault.error : 0;
    });
    const StorageFault faults[] = {
        {"no space", platform::ReplaceStep::Write, ENOSPC, "No space left on device"},
        {"permission denied", platform::ReplaceStep::Create, EACCES, "Permission denied"},
        {"flush fails", platform::ReplaceStep::Sync, EIO, "Input/output error"},
        {"rename refused", platform::ReplaceStep::Rename, EROFS, "Read-only file system"},
    };
    for (const StorageFault& fault : faults) {
        SCOPED_TRACE(fault.name);
        activeFault = fault;
        auto report = captureFatal([&] { run("Storage.save = string.rep('new', 5000)"); });
        ASSERT_TRUE(report);
        EXPECT_NE(report->find("\nCould not write storage file " + file("save") + ": " +
                               fault.reason + "\n"),
                  std::string::npos)
            << *report;
        EXPECT_EQ(contents(file("save")), save);
        EXPECT_EQ(std::distance(fs::directory_iterator(storage()), {}), 1) << "temporary left";
    }
    platform::setReplaceFault(nullptr);
    // A folder standing where the key's file should be: the real failure, no seam.
    fs::create_directories(file("taken") + "/inside");
    auto report = captureFatal([&] { run("Storage.taken = 'v'"); });
    ASSERT_TRUE(report);
    EXPECT_NE(
        report->find("\nCould not write storage file " + file("taken") + ": Is a directory\n"),
        std::string::npos)
        << *report;
    EXPECT_EQ(contents(file("save")), save);
    run("same = Storage.save == 'level=3\\r\\nname=\\0x\\n'");
    EXPECT_EQ(global("same"), "true");
}

} // namespace
} // namespace qm::test
