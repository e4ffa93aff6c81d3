/*
 * Tests parseOptions through the parse helper, which puts a program name in front of the
 * arguments. The tests cover the field each option sets, the combinations that are refused with
 * their messages, and whether each name from optionNames appears in the manual page, the README
 * and the usage text.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qm::test {
namespace {

struct Parsed {
    bool ok = false;
    EngineOptions options;
    std::string error;
};

// The vector is taken by value, so the program name is inserted into the helper's own copy.
Parsed parse(std::vector<const char*> args) {
    args.insert(args.begin(), "quillmere");
    Parsed parsed;
    parsed.ok =
        parseOptions(static_cast<int>(args.size()), args.data(), parsed.options, parsed.error);
    return parsed;
}

TEST(OptionsTest, EachOptionSetsItsOwnField) {
    Parsed all = parse({"--frames", "7", "--unpaced", "--input", "i.txt", "--screenshot", "s.png",
                        "--memory-log", "m.log", "--frame-times", "f.txt", "--trace", "t.txt"});
    ASSERT_TRUE(all.ok) << all.error;
    EXPECT_EQ(all.options.frames, 7u);
    EXPECT_TRUE(all.options.unpaced);
    EXPECT_EQ(all.options.inputFile, "i.txt");
    EXPECT_EQ(all.options.screenshot, "s.png");
    EXPECT_EQ(all.options.memoryLog, "m.log");
    EXPECT_EQ(all.options.frameTimes, "f.txt");
    EXPECT_EQ(all.options.trace, "t.txt");
    EXPECT_FALSE(all.options.check);
    EXPECT_FALSE(all.options.saves);

    // A word after --check that is not an option is taken as the game to check. With no such word
    // the game stays empty, meaning every game.
    Parsed check = parse({"--check", "MEADOW"});
    ASSERT_TRUE(check.ok) << check.error;
    EXPECT_TRUE(check.options.check);
    EXPECT_EQ(check.options.checkGame, "MEADOW");
    Parsed checkAll = parse({"--check", "--unpaced"});
    ASSERT_TRUE(checkAll.ok) << checkAll.error;
    EXPECT_EQ(checkAll.options.checkGame, "");
    EXPECT_TRUE(checkAll.options.unpaced);

    Parsed saves = parse({"--saves"});
    ASSERT_TRUE(saves.ok) << saves.error;
    EXPECT_TRUE(saves.options.saves);

    // A word with a slash after --check goes to gameFolder and leaves checkGame empty.
    Parsed checkFolder = parse({"--check", "work/game"});
    ASSERT_TRUE(checkFolder.ok) << checkFolder.error;
    EXPECT_EQ(checkFolder.options.gameFolder, "work/game");
    EXPECT_EQ(checkFolder.options.checkGame, "");

    // The folder given with --watch ends up in gameFolder, and the options after it are still
    // parsed.
    Parsed folder = parse({"--watch", "../game", "--frames", "2"});
    ASSERT_TRUE(folder.ok) << folder.error;
    EXPECT_EQ(folder.options.gameFolder, "../game");
    EXPECT_TRUE(folder.options.watch);
    EXPECT_EQ(folder.options.frames, 2u);

    Parsed named = parse({"--game", "MEADOW", "--help", "--version"});
    ASSERT_TRUE(named.ok) << named.error;
    EXPECT_EQ(named.options.game, "MEADOW");
    EXPECT_EQ(named.options.gameFolder, "");
    EXPECT_FALSE(named.options.watch);
    EXPECT_TRUE(named.options.help);
    EXPECT_TRUE(named.options.version);
}

// 4294967296 is 2^32, one more than the frame count field can hold. A word that looks like an
// option is never taken as a game name. A second folder is reported as an unknown option.
TEST(OptionsTest, MistakesAreRefusedWithTheirReason) {
    struct Case {
        std::vector<const char*> args;
        const char* error;
    };
    const Case cases[] = {
        {{"--fullscreen"}, "unknown option --fullscreen"},
        {{"--frames"}, "--frames needs a positive frame count"},
        {{"--frames", "0"}, "--frames needs a positive frame count"},
        {{"--frames", "4294967296"}, "--frames needs a positive frame count"},
        {{"--trace"}, "--trace needs a file name"},
        {{"--input", ""}, "--input needs a file name"},
        {{"--saves", "--check"}, "--check and --saves are separate runs"},
        {{"--check", "G", "--saves"}, "--check and --saves are separate runs"},
        {{"--game"}, "--game needs a game name"},
        {{"--game", "--watch"}, "--game needs a game name"},
        {{"--game", "G", "work/game"}, "--game and a game folder are separate runs"},
        {{"work/a", "work/b"}, "unknown option work/b"},
    };
    for (const Case& c : cases) {
        Parsed parsed = parse(c.args);
        EXPECT_FALSE(parsed.ok) << c.error;
        EXPECT_EQ(parsed.error, c.error);
    }
}

std::string readText(const std::string& path) {
    // The file is read in binary so that line endings reach the checks unchanged. A file that
    // cannot be opened gives an empty string, and the emptiness assertions catch that.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// roff spells a hyphen "\-" (a plain "-" may be set as a dash); the text a reader sees.
std::string withoutRoffHyphens(std::string text) {
    // Erasing the backslash leaves the hyphen at the same index, so the search resumes after it.
    // "\-\-trace" becomes "--trace".
    for (size_t at = text.find("\\-"); at != std::string::npos; at = text.find("\\-", at))
        text.erase(at, 1);
    return text;
}

// Every option the parser takes is described where players and developers look for it: an
// item of the manual page's option list, the README and the usage line.
TEST(OptionsTest, EveryOptionIsDocumented) {
    const std::string manual = withoutRoffHyphens(readText(QM_DOCS_DIR "/quillmere.6"));
    const std::string readme = readText(QM_README_PATH);
    ASSERT_FALSE(manual.empty());
    ASSERT_FALSE(readme.empty());
    const std::vector<std::string> names = optionNames();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        // Each option is given the value "1", so that the only error that matters here is "unknown
        // option".
        Parsed parsed = parse({name.c_str(), "1"});
        EXPECT_NE(parsed.error, "unknown option " + name);
        // An item of its own in the OPTIONS list, not a mention elsewhere.
        EXPECT_NE(manual.find(".TP\n\\fB" + name + "\\fR"), std::string::npos)
            << name << " missing from the manual page";
        EXPECT_NE(readme.find("`" + name), std::string::npos) << name << " missing from README";
        // The usage text is only searched for the name anywhere within it.
        EXPECT_NE(std::string(kUsage).find(name), std::string::npos) << name;
    }
}

} // namespace
} // namespace qm::test
