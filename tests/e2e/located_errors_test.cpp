// Every report says where the mistake was written: a name checked later carries the place of
// the line that named it, a fault found when a group is finished names the property's line,
// a script's run-time error names the property that holds it, and a content check warns
// about a name defined twice.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/engine_run.h"

namespace qm::test {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// The report after its first line (the line names the engine's source position).
std::string reportBody(const std::string& err) {
    // An engine failure report begins with "ERROR " and a first line naming the engine's own
    // source position. rfind at position 0 only tests that prefix. Any other text comes back
    // whole, after "(no report) ", so a failed EXPECT_EQ shows the raw stderr.
    if (err.rfind("ERROR ", 0) != 0) return "(no report) " + err;
    std::size_t newline = err.find('\n');
    // A report with no newline has an empty body. Otherwise everything after the first line is
    // kept. For example, "ERROR x\nmaps.txt,7: M: ..." gives "maps.txt,7: M: ...".
    return newline == std::string::npos ? "" : err.substr(newline + 1);
}

// A game G with a map M that shows one tile of the fixture's tileset T.
Files gameWith(const std::string& gameLines, const std::string& mapGroups = "") {
    return {{"games/g/main.txt", "GAME OBJECT\n"
                                 "[G]\n"
                                 "    FILES: maps.txt\n" +
                                     gameLines},
            {"games/g/maps.txt", "MAP OBJECT\n"
                                 "[M]\n"
                                 "    DIMENSIONS: (8x8)\n"
                                 "    CANVAS:\n"
                                 "        TILES:\n"
                                 "            T RED: (2,1,0)\n" +
                                     mapGroups}};
}

std::string camera(const std::string& name) {
    return "CAMERA OBJECT\n[" + name +
           "]\n    DEFINITION_EASING:\n        INSTANT\n    POSITION_EASING:\n        INSTANT\n"
           "    POINT_TRACKER: (8 TILES, 7 TILES)\n";
}

// files is taken by value and the extended copy is returned, so calls can nest, as
// withFile(withFile(...), ...) does for two extra files.
Files withFile(Files files, std::string name, std::string text) {
    files.emplace_back(std::move(name), std::move(text));
    return files;
}

// One checked mistake: the files written for the run, the report body expected and the engine's
// arguments.
struct CheckCase {
    // Printed by PrintTo when a case fails; it is not the test name.
    const char* what;
    Files files;
    // Compared with reportBody after every occurrence of the run's folder is replaced by {DIR}. It
    // may hold several lines, such as a trailing "  at file,line: PROPERTY" line.
    std::string report; // everything after the report's first line; {DIR} for the run's folder
    // "--check" by default. The font case overrides it with a two-frame run, because the font is
    // only looked up when text is laid out.
    std::vector<std::string> args = {"--check"};
};

// Replaces every occurrence from left to right. Moving on by to.size() skips the text just
// inserted, so a `to` that contains `from` is not replaced again. The empty-`from` guard stops the
// loop at once, since find("") would match at every position. For example, replaced("a/b/a", "a",
// "{A}") gives "{A}/b/{A}".
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; !from.empty() && (at = text.find(from, at)) != std::string::npos;
         at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// Found by argument-dependent lookup in this namespace. gtest calls it to print a failing
// parameter as its description rather than as raw bytes.
void PrintTo(const CheckCase& c, std::ostream* out) {
    *out << c.what;
}

class LocatedErrorTest : public ::testing::TestWithParam<CheckCase> {};

// `--check` reaches most of these (the names are resolved when a game is launched or a group
// finished); a font is looked up when a text is first laid out, in a run. The first mistake is
// the fatal report.
TEST_P(LocatedErrorTest, TheReportSaysWhereTheMistakeIsWritten) {
    // Every case is expected to fail with exit status 1. On a mismatch the whole stderr is
    // printed.
    const CheckCase& c = GetParam();
    EngineRun run = runEngineBinary("world", c.args, c.files);
    EXPECT_EQ(run.status, 1) << run.err;
    // The folder is replaced after the first line is cut off, so expected paths read like
    // "{DIR}//games/g/nope.png".
    EXPECT_EQ(replaced(reportBody(run.err), run.dir, "{DIR}"), c.report);
}

// An actor whose one control asks for the action named; its sprite STAND shows the picture,
// its sequence STILL shows the sprite named, and its action REST plays the sequence named.
std::string actor(const std::string& controlAction,
                  const std::string& picture = "../../common/images/red.png",
                  const std::string& shown = "STAND", const std::string& played = "STILL") {
    // Line layout in actors.txt: [A] is 2, STAND and the picture are 4, the shown sprite is 7, the
    // played sequence is 12 and the control's action is 16. That is why the cases expect "at
    // actors.txt,16: CONTROLS" and ",7: ANIMATION_SEQUENCES". When the tile case replaces the
    // picture with a TILE line, that line becomes 5.
    return "ACTOR OBJECT\n"
           "[A]\n"
           "    SPRITES:\n"
           "        STAND: " +
           picture +
           "\n"
           "    ANIMATION_SEQUENCES:\n"
           "        STILL:\n"
           "            " +
           shown +
           ": REPEAT\n"
           "    ACTIONS:\n"
           "        REST:\n"
           "            TYPE: IDLE\n"
           "            ANIMATION:\n"
           "                " +
           played +
           ": REPEAT\n"
           "    CONTROLS:\n"
           "        PAUSE:\n"
           "            INPUT: SELECT1\n"
           "            ACTION: " +
           controlAction + "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Names, LocatedErrorTest,
    ::testing::Values(
        CheckCase{"a tile of a map's canvas", gameWith("", "            T GREEN: (3,3,0)\n"),
                  "maps.txt,7: M: Error with tile name T GREEN: No tile with given name in "
                  "tileset\n"},
        CheckCase{"the camera of a screen",
                  gameWith("    SCREENS:\n        SCREEN1:\n            CAMERA: NOPE\n"),
                  "games/g/main.txt,6: G: Camera NOPE not found\n"},
        CheckCase{"what a screen's camera follows",
                  gameWith("    SCREENS:\n        SCREEN1:\n            TRACKS: NOBODY\n"),
                  "games/g/main.txt,6: G: Failed to find NOBODY as player or instance in the game "
                  "world\n"},
        CheckCase{"the default camera no line names, at the game's header",
                  withFile(gameWith(""), "common/cameras.txt", camera("OTHER_CAMERA")),
                  "games/g/main.txt,2: G: Camera DEFAULT_CAMERA not found\n"},
        CheckCase{"the keymap a player's controls inherit",
                  gameWith("    PLAYERS:\n        P1:\n            CONTROLS:\n"
                           "                LEFT: LEFT\n                NOWHERE\n"),
                  "games/g/main.txt,8: G: Failed to find keymap with name NOWHERE\n"},
        CheckCase{"the keymap a menu inherits, found when the menu is finished",
                  withFile(gameWith(""), "common/menus.txt",
                           "MENU OBJECT\n[MAIN_MENU]\n    IS_FULLSCREEN\n[PAUSE_MENU]\n"
                           "    IS_FULLSCREEN\n[KEYED]\n    IS_FULLSCREEN\n    KEYMAP:\n"
                           "        LEFT: DOWN\n        NOWHERE\n"),
                  "menus.txt,6: KEYED: Failed to find keymap with name NOWHERE\n"
                  "  at menus.txt,10: KEYMAP\n"},
        CheckCase{"the action of a control, found when the actor is finished",
                  withFile(gameWith("    FILES: actors.txt\n"), "games/g/actors.txt", actor("NAP")),
                  "actors.txt,2: A: Control PAUSE: Failed to find action with name NAP\n"
                  "  at actors.txt,16: CONTROLS\n"},
        CheckCase{"a sprite a sequence shows, found when the actor is finished",
                  withFile(gameWith("    FILES: actors.txt\n"), "games/g/actors.txt",
                           actor("REST", "../../common/images/red.png", "WALK")),
                  "actors.txt,2: A: Failed to find sequence element WALK in given container\n"
                  "  at actors.txt,7: ANIMATION_SEQUENCES\n"},
        CheckCase{"the sequence an action plays, found when the actor is finished",
                  withFile(gameWith("    FILES: actors.txt\n"), "games/g/actors.txt",
                           actor("REST", "../../common/images/red.png", "STAND", "RUN")),
                  "actors.txt,2: A: Action REST: Failed to find sequence element RUN in given "
                  "container\n"
                  "  at actors.txt,12: ACTIONS\n"},
        CheckCase{"a sprite's picture, opened when the actor is finished",
                  withFile(gameWith("    FILES: actors.txt\n"), "games/g/actors.txt",
                           actor("REST", "nope.png")),
                  "actors.txt,2: A: Couldn't open {DIR}//games/g/nope.png\n"
                  "  at actors.txt,4: SPRITES\n"},
        CheckCase{"a sprite's tile, found when the actor is finished",
                  withFile(gameWith("    FILES: actors.txt\n"), "games/g/actors.txt",
                           replaced(actor("REST"), "STAND: ../../common/images/red.png",
                                    "STAND:\n            TILE: T PINK")),
                  "actors.txt,2: A: Error with tile name T PINK: No tile with given name in "
                  "tileset\n"
                  "  at actors.txt,5: SPRITES\n"},
        CheckCase{"a tile an animated tile shows, found when the tileset is finished",
                  withFile(gameWith("    FILES: tiles.txt\n"), "games/g/tiles.txt",
                           "TILESET OBJECT\n[GT]\n    RED: ../../common/images/red.png\n"
                           "    GLOW:\n        RED: 2\n        PINK: 2\n"),
                  "tiles.txt,2: GT: Sequence element PINK not found in tileset GT\n"
                  "  at tiles.txt,6: GLOW\n"},
        CheckCase{"a tile's picture, opened when the tileset is finished",
                  withFile(gameWith("    FILES: tiles.txt\n"), "games/g/tiles.txt",
                           "TILESET OBJECT\n[GT]\n    RED: nope.png\n"),
                  "tiles.txt,2: GT: Couldn't open {DIR}//games/g/nope.png\n"
                  "  at tiles.txt,3: RED\n"},
        CheckCase{"a tileset's sheet, opened when the tileset is finished",
                  withFile(gameWith("    FILES: tiles.txt\n"), "games/g/tiles.txt",
                           "TILESET OBJECT\n[GT]\n    SHEET: nope.png\n    CELL_SIZE: (4x4)\n"),
                  "tiles.txt,2: GT: Couldn't open {DIR}//games/g/nope.png\n"
                  "  at tiles.txt,3: SHEET\n"},
        CheckCase{"a tile's cell in a tileset without a sheet",
                  withFile(gameWith("    FILES: tiles.txt\n"), "games/g/tiles.txt",
                           "TILESET OBJECT\n[GT]\n    BLUE:\n        CELL: 0\n"),
                  "tiles.txt,2: GT: Tile BLUE in tileset GT names a cell without a SHEET\n"
                  "  at tiles.txt,4: BLUE\n"},
        CheckCase{"a file of the game", gameWith("    FILES: nope.txt\n"),
                  "games/g/main.txt,4: G: Failure to open file in path {DIR}//games/g/nope.txt\n"},
        CheckCase{"the actor of an instance",
                  withFile(gameWith("    FILES: things.txt\n"), "games/g/things.txt",
                           "ACTOR INSTANCE\n[I]\n    INSTANCE_OF: NOBODY\n    IN_MAP: M\n"),
                  "things.txt,3: I: No actor object with name NOBODY found\n"},
        CheckCase{"the map of an instance",
                  withFile(withFile(gameWith("    FILES: actors.txt\n    FILES: things.txt\n"),
                                    "games/g/actors.txt", actor("REST")),
                           "games/g/things.txt",
                           "ACTOR INSTANCE\n[I]\n    INSTANCE_OF: A\n    IN_MAP: NOWHERE\n"),
                  "things.txt,4: I: (No further explanation)\n"},
        CheckCase{"the font of a menu's texts",
                  withFile(gameWith(""), "common/menus.txt",
                           "MENU OBJECT\n[MAIN_MENU]\n    IS_FULLSCREEN\n    APPEARANCE:\n"
                           "        MINTS:\n            TEXT:\n                FONT: NOFONT\n"
                           "    MINTS:\n        HI:\n            TYPE: LABEL\n"
                           "            POSITION: (0 PIXELS, 0 PIXELS)\n"
                           "            DIMENSIONS: (90 PIXELS x 20 PIXELS)\n"
                           "            TEXT: hi\n[PAUSE_MENU]\n    IS_FULLSCREEN\n"),
                  "menus.txt,7: MAIN_MENU: Failed to find font with name \"NOFONT\"\n",
                  {"--frames", "2", "--unpaced"}},
        CheckCase{"a colon inside a value", gameWith("    INIT_SCRIPT: self:Go()\n"),
                  "games/g/main.txt,4: Value string extraction error\n"
                  "hint: a colon inside a value is written \\:\n"}),
    [](const ::testing::TestParamInfo<CheckCase>& info) {
        // gtest names may hold only letters, digits and underscores. The descriptions contain
        // spaces, so cases are named by their index, such as Case0.
        return "Case" + std::to_string(info.index);
    });

// A run-time error of a trigger or of a script a trigger installed names the property that
// holds the script, between the error and its traceback.
TEST(LocatedScriptError, ARunTimeErrorNamesThePropertyOfItsScript) {
    // menus is written as common/menus.txt. located must appear somewhere in stderr, between the
    // script's error message and the traceback that follows it.
    const struct {
        const char* what;
        std::string menus;
        std::string located;
    } cases[] = {
        {"a trigger",
         "MENU OBJECT\n[MAIN_MENU]\n    IS_FULLSCREEN\n    INIT_SCRIPT: local t = nil \\\n"
         "        print(t.txt)\n[PAUSE_MENU]\n    IS_FULLSCREEN\n",
         "attempt to index local 't' (a nil value)\n  in menus.txt,5: INIT_SCRIPT\n"
         "stack traceback:\n"},
        {"a mint's trigger in the block form",
         "MENU OBJECT\n[PAUSE_MENU]\n    IS_FULLSCREEN\n[MAIN_MENU]\n    IS_FULLSCREEN\n"
         "    MINTS:\n        OK:\n            TYPE: BUTTON\n            TEXT: ok\n"
         "            POSITION: (0 PIXELS, 0 PIXELS)\n            DIMENSIONS: (9 PIXELS x 9 "
         "PIXELS)\n"
         "            SCRIPTS:\n                SELECTION: error('no selecting')\n",
         "no selecting\n  in menus.txt,13: SCRIPTS SELECTION\nstack traceback:\n"},
        {"an installed script",
         "MENU OBJECT\n[MAIN_MENU]\n    IS_FULLSCREEN\n"
         "    INIT_SCRIPT: self.scripts.Install(self.scripts, { 1, function() \\\n"
         "        local n = nil return n + 1 end })\n[PAUSE_MENU]\n    IS_FULLSCREEN\n",
         "attempt to perform arithmetic on local 'n' (a nil value)\n"
         "  in menus.txt,5: INIT_SCRIPT\nstack traceback:\n"},
    };
    // These errors only happen when the scripts run, so each case runs four unpaced frames instead
    // of using --check.
    for (const auto& c : cases) {
        EngineRun run = runEngineBinary("world", {"--frames", "4", "--unpaced"},
                                        {{"common/menus.txt", c.menus}});
        EXPECT_EQ(run.status, 1) << c.what;
        // A substring search is used because the traceback after the located line varies.
        EXPECT_NE(run.err.find(c.located), std::string::npos) << c.what << "\n" << run.err;
    }
}

// Two objects of one type and name in one set: the check warns and goes on, the first one
// being the one used, as in a run.
TEST(DuplicateNames, TheCheckWarnsOfANameDefinedTwiceInOneSet) {
    Files files = gameWith("    FILES: tiles.txt\n");
    files.emplace_back("games/g/tiles.txt", "TILESET OBJECT\n[GT]\n"
                                            "    RED: ../../common/images/red.png\n[GT]\n"
                                            "    BLUE: ../../common/images/blue.png\n");
    files.emplace_back("common/extra.txt", camera("DEFAULT_CAMERA"));
    // COMMONS is redefined to read extra.txt after cameras.txt. This makes extra.txt's camera the
    // second definition, so the warning names extra.txt and keeps cameras.txt's camera.
    files.emplace_back("common/main.txt", "GAME OBJECT\n[COMMONS]\n    FILES: menus.txt\n"
                                          "    FILES: cameras.txt\n    FILES: tiles.txt\n"
                                          "    FILES: maps.txt\n    FILES: extra.txt\n");
    EngineRun run = runEngineBinary("world", {"--check"}, files);
    // A duplicate is only a warning: the check passes, and each game group prints its ok line.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "ok COMMONS\nok G\n");
    // The camera warning comes before the tileset warning, and stderr holds nothing but these two
    // lines.
    EXPECT_EQ(run.err, "warning: extra.txt,2: CAMERA DEFAULT_CAMERA also defined at "
                       "cameras.txt,2; the first one is used\n"
                       "warning: tiles.txt,4: TILESET GT also defined at tiles.txt,2; the "
                       "first one is used\n");
}

} // namespace
} // namespace qm::test
