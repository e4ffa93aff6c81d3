/*
 * Tests the script path helpers: resolvePath joins a name to the executable's directory and a base
 * folder, directoryOf cuts a path at its last separator, and the Lua global AbsPath wraps
 * resolvePath. Before each resolve the tests set the script state's loading, active game and
 * COMMONS folders through folders(); loading wins over the active game, which wins over COMMONS.
 * Null names, and paths with nothing before their last separator, end in a fatal report.
 */
#include "script/paths.h"

#include <gtest/gtest.h>

#include <string>

#include "core/error.h"
#include "platform/platform.h"
#include "script/lua_fixture.h"
#include "script/script_state.h"
#include "support/fatal.h"

namespace qm::test {
namespace {

class PathsTest : public LuaTest {
  protected:
    void SetUp() override {
        LuaTest::SetUp();
        // The executable directory must end in '/', since every expected path appends its own
        // leading '/' and so shows a doubled separator.
        exe = platform::executableDirectory();
        ASSERT_FALSE(exe.empty());
        ASSERT_EQ(exe.back(), '/');
    }
    FolderSettings& folders() { return scriptState().folders; }
    std::string exe;
};

TEST_F(PathsTest, NamesResolveAgainstTheBaseFolderOfTheMoment) {
    struct Case {
        const char* loading;
        const char* active;
        const char* commons;
        const char* name;
        std::string expected; // after the executable's directory
    };
    // Example: with exe "/opt/q/" and only COMMONS "common", "x.png" resolves to "/opt/q/" +
    // "/common/x.png".
    const Case cases[] = {
        // Nothing set yet: three separators in a row.
        {nullptr, nullptr, nullptr, "games", "//games"},
        // No game running, COMMONS loaded.
        {nullptr, nullptr, "common", "x.png", "/common/x.png"},
        {nullptr, "games/quest", "common", "x.png", "/games/quest/x.png"},
        // While a game's objects are created, even with another game active.
        {"games/next", "games/quest", "common", "x.png", "/games/next/x.png"},
        // Used verbatim.
        {nullptr, nullptr, "common", "../a//b\\c.txt", "/common/../a//b\\c.txt"},
        {nullptr, nullptr, "common", "/etc/passwd", "/common//etc/passwd"},
        {nullptr, nullptr, "common", "", "/common/"},
    };
    for (const Case& c : cases) {
        // All three folders are reset on each pass so that no case inherits a folder set by the
        // one before it.
        folders().loading = c.loading ? std::optional<std::string>(c.loading) : std::nullopt;
        folders().activeGame = c.active ? std::optional<std::string>(c.active) : std::nullopt;
        folders().commons = c.commons ? std::optional<std::string>(c.commons) : std::nullopt;
        // Streaming the name identifies which case failed.
        EXPECT_EQ(resolvePath(c.name), exe + c.expected) << c.name;
    }
}

TEST_F(PathsTest, ANullNameIsFatal) {
    EXPECT_TRUE(captureFatal([] { resolvePath(nullptr); }));
}

TEST_F(PathsTest, DirectoryOfCutsAtTheLastSeparatorOfEitherKind) {
    // A doubled separator earlier in the path is kept; only the final "/key" goes.
    EXPECT_EQ(directoryOf("/a/b//common/storage/key"), "/a/b//common/storage");
    // A backslash after the last slash counts as the last separator, so "\\key" is cut rather than
    // "/x\\key".
    EXPECT_EQ(directoryOf("/a/b//common/storage/x\\key"), "/a/b//common/storage/x");
    EXPECT_EQ(directoryOf("C:\\games\\file"), "C:\\games");
    // A trailing separator is itself the last one, so only it is removed.
    EXPECT_EQ(directoryOf("/a/"), "/a");
    // Longer than any fixed buffer: the whole directory comes back.
    std::string deep = "/" + std::string(400, 'd');
    // 400 'd's after '/' give a 401-character directory, returned whole.
    EXPECT_EQ(directoryOf(deep + "/file"), deep);
}

TEST_F(PathsTest, DirectoryOfAPathWithoutDirectoryIsFatal) {
    // "file" and "" have no separator, and "/file" would leave an empty directory; all three are
    // fatal.
    for (const char* path : {"file", "/file", ""})
        EXPECT_TRUE(captureFatal([path] { directoryOf(path); })) << path;
}

// AbsPath with no argument and with nil both resolve the empty name, giving the base folder with a
// trailing '/'; a number raises a Lua argument error, which pcall catches.
TEST_F(PathsTest, AbsPathResolvesStringsAndNilAndRefusesOtherTypes) {
    folders().commons = "common";
    run("base = AbsPath()\n"
        "explicitNil = AbsPath(nil)\n"
        "file = AbsPath('x.png')\n"
        "ok, message = pcall(function() local p = AbsPath(5) return p end)");
    EXPECT_EQ(global("base"), exe + "/common/");
    EXPECT_EQ(global("explicitNil"), exe + "/common/");
    EXPECT_EQ(global("file"), exe + "/common/x.png");
    EXPECT_EQ(withoutPosition("message"),
              "bad argument #1 to 'AbsPath' (string or nil expected, got number)");
}

} // namespace
} // namespace qm::test
