// Starting a game directly: --game NAME, a game folder given as the argument, --check of a
// game folder, and the answers of --help and --version.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "e2e/engine_run.h"

namespace qm::test {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A GAME object whose INIT says which one ran and whose EXIT says it closed.
std::string gameEntry(const std::string& name, const std::string& says,
                      const std::string& initTail = "") {
    return "GAME OBJECT\n[" + name + "]\n    FILES: maps.txt\n    INIT_SCRIPT: print('init " +
           says + "')" + initTail + "\n    EXIT_SCRIPT: print('exit " + says + "')\n";
}

constexpr const char* kMaps = "MAP OBJECT\n[M]\n    DIMENSIONS: (8x8)\n";

// MAIN_MENU tells that it started, lists the games it would give buttons to, and tells
// when a game hands the top back to it.
const std::pair<std::string, std::string> kMenus = {
    "common/menus.txt",
    "MENU OBJECT\n[MAIN_MENU]\n    IS_FULLSCREEN\n"
    "    INIT_SCRIPT: local names = {} "
    "for _, g in ipairs(SearchObjects(nil, 'GAME OBJECT')) do table.insert(names, g.name) end "
    "print('menu ' .. table.concat(names, ' '))\n"
    "    RETURN_SCRIPT: print('menu again')\n"
    "[PAUSE_MENU]\n    IS_FULLSCREEN\n"};

// Two games under games/ (folder order differs from name order) and an author's folder
// outside, whose game shares its name with one of them.
Files library() {
    return {kMenus,
            {"games/a/main.txt", gameEntry("ZED", "zed")},
            {"games/a/maps.txt", kMaps},
            {"games/b/main.txt", gameEntry("ALPHA", "alpha")},
            {"games/b/maps.txt", kMaps},
            {"author/work/maps.txt", kMaps},
            {"author/work/main.txt",
             gameEntry("ALPHA", "author", " Storage.progress = 'level 2' CloseSelf()")}};
}

TEST(AuthorLoopTest, TheNamedOrFolderGameStartsOverMainMenuAndLeavingReturnsThere) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
        {{"--game", "ZED"}, "menu COMMONS ZED ALPHA\ninit zed\nexit zed\n"},
        {{"--game", "ALPHA"}, "menu COMMONS ZED ALPHA\ninit alpha\nexit alpha\n"},
        // The folder's game is registered first and wins the clash with games/b.
        {{"author/work"}, "menu COMMONS ALPHA ZED ALPHA\ninit author\nexit author\nmenu again\n"},
        {{}, "menu COMMONS ZED ALPHA\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--frames", "3", "--unpaced"});
        EngineRun run = runEngineBinary("world", args, library());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out) << c.args.size();
        EXPECT_EQ(run.err, "");
    }
}

TEST(AuthorLoopTest, AFolderGameKeepsItsSavesInItsOwnStorage) {
    EngineRun run =
        runEngineBinary("world", {"author/work", "--frames", "2", "--unpaced"}, library());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readText(std::filesystem::path(run.dir) / "author/work/storage/progress"), "level 2");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(run.dir) / "games/b/storage"));
}

TEST(AuthorLoopTest, CheckTakesAFolderOrAName) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        // The folder's game takes the name of an installed one: the check says which is used.
        {{"--check", "author/work"},
         0,
         "ok COMMONS\nok ALPHA\n",
         "warning: games/b/main.txt,2: GAME ALPHA also defined at author/work/main.txt,2; the "
         "first one is used\n"},
        {{"--check", "ZED"}, 0, "ok COMMONS\nok ZED\n", ""},
        {{"--check", "NOPE"}, 2, "", "quillmere: no game named NOPE\n"},
        {{"--game", "NOPE"}, 2, "", "quillmere: no game named NOPE\n"},
        {{"--game", "COMMONS"}, 2, "", "quillmere: no game named COMMONS\n"},
        {{"author/none"}, 2, "", "quillmere: no game folder author/none\n"},
    };
    for (const Case& c : cases) {
        EngineRun run = runEngineBinary("world", c.args, library());
        EXPECT_EQ(run.status, c.status) << c.args[1];
        EXPECT_EQ(run.out, c.out) << c.args[1];
        EXPECT_EQ(run.err, c.err) << c.args[1];
    }
}

TEST(AuthorLoopTest, HelpListsEveryOptionAndVersionMatchesThePackage) {
    EngineRun help = runEngineBinary("minimal", {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind(std::string(kUsage) + "\n", 0), 0u) << help.out;
    for (const std::string& name : optionNames())
        EXPECT_NE(help.out.find("\n  " + name + " "), std::string::npos) << name;

    EngineRun version = runEngineBinary("minimal", {"--version"});
    EXPECT_EQ(version.status, 0);
    // The package's changelog opens with "quillmere (VERSION) ...".
    std::string changelog = readText(QM_SOURCE_DIR "/../packaging/changelog");
    std::string packaged = changelog.substr(11, changelog.find(')') - 11);
    EXPECT_EQ(version.out, "quillmere " + packaged + "\n");
}

} // namespace
} // namespace qm::test
