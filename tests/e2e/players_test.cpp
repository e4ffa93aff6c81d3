/*
 * Runs the engine binary on the "players" fixture with a game G whose PLAYERS block and script
 * file change from test to test, and checks what the run prints and its exit status.
 * `PlayersTest::start` writes the game's files and, when given input, an input file of timed key
 * and pad events; each test then reads `run` through `output()`. `output()` cuts the run's own
 * folder out of script positions, so error lines read "test.lua:N" whatever folder the run used.
 * The tests cover signals bound to keys and pads, keymap writes and inheritance, the player
 * table's keys, names and instances, and pad numbering.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/engine_run.h"

namespace qm::test {
namespace {

// The fixture's game G has the map FIELD with the actor instances H1 and H2; MAIN_MENU
// launches it in its first frame, so the game is updated from frame 2 on. Each test gives
// the game's PLAYERS block and a script file whose functions the game's triggers call.
class PlayersTest : public ::testing::Test {
  protected:
    // `players` is appended right after the ACTIVE_SCRIPT line, so it must carry the four-space
    // indent of G's own lines. The INIT and ACTIVE triggers call `init` and `active` only when the
    // script defines them, so an empty script leaves both triggers doing nothing.
    void start(const std::string& players, const std::string& script, int frames,
               const std::string& input = "") {
        std::vector<std::pair<std::string, std::string>> files = {
            {"games/g/main.txt", "GAME OBJECT\n"
                                 "[G]\n"
                                 "    FILES: world.txt\n"
                                 "    FILES: actors.txt\n"
                                 "    FILES: instances.txt\n"
                                 "    FILES: test.lua\n"
                                 "    INIT_SCRIPT: if init then init() end\n"
                                 "    ACTIVE_SCRIPT: if active then active() end\n" +
                                     players},
            {"games/g/test.lua", script},
        };
        // Every run is paced by frame count, not time; `--input` is added only when events are
        // given.
        std::vector<std::string> args = {"--frames", std::to_string(frames), "--unpaced"};
        if (!input.empty()) {
            // The same relative path is given to `--input`. Each event line reads "frame event
            // key-or-pad [extra]".
            files.emplace_back("input.txt", input);
            args.insert(args.end(), {"--input", "input.txt"});
        }
        run = runEngineBinary("players", args, files);
    }
    // Standard output with the run directory left out of the script positions.
    std::string output() const {
        // Each match of run.dir is cut through the next "/games/g/": "<dir>/games/g/test.lua:4: x"
        // becomes "test.lua:4: x".
        std::string text = run.out;
        const std::string folder = "/games/g/";
        // An empty dir would match at every position, and the loop below would never end.
        if (run.dir.empty()) return text;
        // The search goes on from `at` itself, because the erase has already removed the matched
        // text.
        for (std::size_t at = text.find(run.dir); at != std::string::npos;
             at = text.find(run.dir, at)) {
            std::size_t end = text.find(folder, at);
            // A dir with no "/games/g/" after it is left as it is, and so is the rest of the text.
            if (end == std::string::npos) break;
            text.erase(at, end + folder.size() - at);
        }
        return text;
    }
    EngineRun run;
};

// Prints every binding of a keymap in pairs order as "key=button" or "key=function".
constexpr const char* kListBindings =
    "function list(k)\n"
    "  local out = {}\n"
    "  for key, value in pairs(k) do\n"
    "    out[table.getn(out) + 1] = key .. '=' .. (type(value) == 'string' and value or "
    "type(value))\n"
    "  end\n"
    "  print(table.concat(out, ' '))\n"
    "end\n";

// Frames 2, 3 and 4 each deliver a SPACE keydown, the last two marked REPEAT, so three lines are
// printed. The keyup prints nothing, and LEFT is bound to a button rather than a script, so frame
// 6 adds no line either.
TEST_F(PlayersTest, ASignalFiresOnTheFirstKeyDownAndOnEveryAutoRepeat) {
    start("    PLAYERS:\n"
          "        P1:\n"
          "            CONTROLS:\n"
          "                SPACE: print('space ' .. self.name)\n"
          "                LEFT: LEFT\n",
          "", 8,
          "2 keydown SPACE\n"
          "3 keydown SPACE REPEAT\n"
          "4 keydown SPACE REPEAT\n"
          "5 keyup SPACE\n"
          "6 keydown LEFT\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(output(), "space P1\nspace P1\nspace P1\n");
}

// Signals that change what is being walked take no one's turn: P1's SPACE unbinds itself
// and binds ENTER, yet TAB still fires; TAB removes P1 and adds P3, yet P2 still gets its
// signals. ENTER and P3, added during the walk, get theirs in the same frame.
TEST_F(PlayersTest, SignalsThatUnbindOrRemoveThemselvesSkipNothing) {
    // All five keydowns arrive in frame 2. The expected order shows every signal of P1 first, then
    // P2's, then P3's.
    start("    PLAYERS:\n"
          "        P1:\n"
          "            CONTROLS:\n"
          "                SPACE: print('P1 space') self.keymap.SPACE = nil "
          "self.keymap.ENTER = function() print('P1 enter') end\n"
          "                TAB: print('P1 tab') ActiveGame.players.P1 = nil "
          "ActiveGame.players.P3 = CreatePlayer({ CONTROLS = { A = function() print('P3 a') "
          "end } })\n"
          "        P2:\n"
          "            CONTROLS:\n"
          "                B: print('P2 b')\n",
          "", 3,
          "2 keydown SPACE\n"
          "2 keydown TAB\n"
          "2 keydown ENTER\n"
          "2 keydown A\n"
          "2 keydown B\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(output(), "P1 space\nP1 tab\nP1 enter\nP2 b\nP3 a\n");
}

// The same ESCAPE event is sent to two runs: with no PLAYERS block the game sees it and prints
// "paused"; once P1 binds ESCAPE, only the signal's line appears.
TEST_F(PlayersTest, SignalsTakeTheirKeysBeforeTheGameSeesThem) {
    const char* input = "2 keydown ESCAPE\n";
    start("", "", 4, input);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(output(), "paused\n");
    start("    PLAYERS:\n"
          "        P1:\n"
          "            CONTROLS:\n"
          "                ESCAPE: print('escape')\n",
          "", 4, input);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(output(), "escape\n");
}

// `init` reads the binding under the string key "SHIFT+A" and prints its button, SELECT1. B held
// with SHIFT fires only SHIFT+B; the plain B in frame 4 fires only B. The SHIFT keydown on its own
// fires nothing.
TEST_F(PlayersTest, SignalsNeedTheirModifiersAndShiftKeysReadByName) {
    start("    PLAYERS:\n"
          "        P1:\n"
          "            CONTROLS:\n"
          "                SHIFT+A: SELECT1\n"
          "                SHIFT+B: print('shift b')\n"
          "                B: print('b')\n",
          "function init() print(ActiveGame.players.P1.keymap['SHIFT+A']) end\n", 6,
          "2 keydown SHIFT\n"
          "2 keydown B SHIFT\n"
          "3 keyup B\n"
          "3 keyup SHIFT\n"
          "4 keydown B\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(output(), "SELECT1\nshift b\nb\n");
}

// After `k.D = 'B'`, A's binding to B is gone: a button stays on one key at a time. After `k.D =
// nil` the keymap is empty, and `list` prints an empty line.
TEST_F(PlayersTest, AKeyWrittenToAnotherButtonMovesThere) {
    start("    PLAYERS:\n"
          "        P1:\n"
          "            CONTROLS:\n"
          "                A: LEFT\n"
          "                D: RIGHT\n",
          std::string(kListBindings) + "function init()\n"
                                       "  local k = ActiveGame.players.P1.keymap\n"
                                       "  k.A = 'B'\n"
                                       "  list(k)\n"
                                       "  k.D = 'B'\n"
                                       "  list(k)\n"
                                       "  k.D = nil\n"
                                       "  list(k)\n"
                                       "end\n",
          2);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(output(), "D=RIGHT A=B\nD=B\n\n");
}

// The BASE line pulls in another keymap's bindings. A: X and B=RIGHT, ENTER=UP are listed
// together, and P1's own SPACE line replaces BASE's SPACE: the SPACE press prints "own space",
// while TAB, bound only in BASE, prints "base tab". The expected line also fixes the order pairs
// walks the keymap in.
TEST_F(PlayersTest, APlayersOwnLinesWinOverItsInheritedKeymap) {
    start("    PLAYERS:\n"
          "        P1:\n"
          "            CONTROLS:\n"
          "                A: X\n"
          "                BASE\n"
          "                SPACE: print('own space')\n",
          std::string(kListBindings) + "function init() list(ActiveGame.players.P1.keymap) end\n",
          4,
          "2 keydown SPACE\n"
          "3 keydown TAB\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(output(), "B=RIGHT ENTER=UP A=X SPACE=function TAB=function\n"
                        "own space\n"
                        "base tab\n");
}

// A player made by CreatePlayer is inactive: its instance reads back as the string "H2" and its
// name as nil. Storing it under P1 swaps their roles: new reads the userdata for H2 and the name
// P1, and old falls back to the string "H1". Storing old under P2 activates it again. Storing an
// already active player under a second key, or storing a string, raises an error. Clearing P2
// leaves old inactive.
TEST_F(PlayersTest, StoringAPlayerUnderATakenKeyDeactivatesTheOldOne) {
    start("    PLAYERS:\n"
          "        P1:\n"
          "            H1\n",
          "function init()\n"
          "  local players = ActiveGame.players\n"
          "  local old = players.P1\n"
          "  print(old.instance.name, old.name)\n"
          "  local new = CreatePlayer({ 'H2' })\n"
          "  print(new.instance, new.name)\n"
          "  players.P1 = new\n"
          "  print(old.instance, type(old.instance), new.instance.name, new.name)\n"
          "  print(players.P1 == new)\n"
          "  players.P2 = old\n"
          "  print(type(old.instance), old.instance.name, old.name)\n"
          "  print(pcall(function() players.P3 = old end))\n"
          "  print(pcall(function() players.P3 = 'P1' end))\n"
          "  players.P2 = nil\n"
          "  print(old.instance, players.P2)\n"
          "end\n",
          2);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(output(), "H1\tP1\n"
                        "H2\tnil\n"
                        "H1\tstring\tH2\tP1\n"
                        "true\n"
                        "userdata\tH1\tP2\n"
                        "false\ttest.lua:12: bad argument #3 to '__newindex' (Player "
                        "already active)\n"
                        "false\ttest.lua:13: bad argument #3 to '__newindex' (player or nil "
                        "expected, got string)\n"
                        "H1\tnil\n");
}

// Activation fails when the instance is not in the world. P1 keeps H1, and p stays inactive with
// the string "NOBODY" and no name.
TEST_F(PlayersTest, AnInstanceMissingFromTheWorldLeavesThePlayerTableUnchanged) {
    start("    PLAYERS:\n"
          "        P1:\n"
          "            H1\n",
          "function init()\n"
          "  local players = ActiveGame.players\n"
          "  local p = CreatePlayer({ 'NOBODY' })\n"
          "  print(pcall(function() players.P1 = p end))\n"
          "  print(players.P1.instance.name, p.instance, p.name)\n"
          "end\n",
          2);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(output(), "false\ttest.lua:4: Instance NOBODY to be controlled by "
                        "player not found in the game world\n"
                        "H1\tNOBODY\tnil\n");
}

// The same missing instance in the PLAYERS block stops the launch: the status is 1, and the
// message is on its own line of standard error.
TEST_F(PlayersTest, APlayersEntryNamingNoInstanceEndsTheLaunch) {
    start("    PLAYERS:\n"
          "        P1:\n"
          "            NOBODY\n",
          "", 3);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("\nInstance NOBODY to be controlled by player not found in the game "
                           "world\n"),
              std::string::npos)
        << run.err;
}

// A name write moves the player to the new key. Moving one onto P2 replaces two there, yet two
// still prints H2 and P2. Writing nil removes one from the table and leaves its instance as the
// string "H1". A later name write on that inactive player sets only the name it reads back; the
// table stays empty.
TEST_F(PlayersTest, NameWritesMovePlayersBetweenKeysOrRemoveThem) {
    start("    PLAYERS:\n"
          "        P1:\n"
          "            H1\n"
          "        P2:\n"
          "            H2\n",
          "function keys(players)\n"
          "  local out = {}\n"
          "  for key, p in pairs(players) do out[table.getn(out) + 1] = key .. '=' .. "
          "p.instance.name end\n"
          "  table.sort(out)\n"
          "  print(table.concat(out, ' '))\n"
          "end\n"
          "function init()\n"
          "  local players = ActiveGame.players\n"
          "  local one, two = players.P1, players.P2\n"
          "  keys(players)\n"
          "  one.name = 'P3'\n"
          "  keys(players)\n"
          "  one.name = 'P2'\n"
          "  keys(players)\n"
          "  print(two.instance, two.name)\n"
          "  one.name = nil\n"
          "  keys(players)\n"
          "  print(one.instance, one.name)\n"
          "  one.name = 'P9'\n"
          "  keys(players)\n"
          "  print(one.name)\n"
          "end\n",
          2);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(output(), "P1=H1 P2=H2\n"
                        "P2=H2 P3=H1\n"
                        "P2=H1\n"
                        "H2\tP2\n"
                        "\n"
                        "H1\tnil\n"
                        "\n"
                        "P9\n");
}

// On an active player, a written name is looked up in the world and reads back as the instance's
// userdata. An unknown name or a number raises an error, and keymap cannot be written. The
// inactive q keeps a written instance as the string "H1". pairs lists a script's own field, score,
// next to instance and keymap, and lists no name while it is nil.
TEST_F(PlayersTest, InstanceWritesAttachActivePlayersAndNameInactiveOnes) {
    start("    PLAYERS:\n"
          "        P1:\n"
          "            H1\n",
          "function init()\n"
          "  local players = ActiveGame.players\n"
          "  local p = players.P1\n"
          "  p.instance = 'H2'\n"
          "  print(type(p.instance), p.instance.name)\n"
          "  p.instance = nil\n"
          "  print(p.instance)\n"
          "  print(pcall(function() p.instance = 'NOBODY' end))\n"
          "  print(pcall(function() p.instance = 3 end))\n"
          "  print(pcall(function() p.keymap = 3 end))\n"
          "  local q = CreatePlayer()\n"
          "  q.instance = players.P1 and SearchWorld('H1')\n"
          "  print(type(q.instance), q.instance)\n"
          "  q.score = 5\n"
          "  local keys = {}\n"
          "  for key in pairs(q) do keys[table.getn(keys) + 1] = key end\n"
          "  table.sort(keys)\n"
          "  print(table.concat(keys, ' '))\n"
          "end\n",
          2);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(output(),
              "userdata\tH2\n"
              "nil\n"
              "false\tbad argument #3 to '?' (Failed to find an instance with given name in "
              "the game world)\n"
              "false\tbad argument #3 to '?' (nil, string or actor instance expected, got "
              "number)\n"
              "false\tbad argument #2 to '?' (Tried to write read-only field)\n"
              "string\tH1\n"
              "instance keymap score\n");
}

// Each mistake in CreatePlayer's table becomes an error the script's pcall catches: a table that
// is not a table, a virtual button in CONTROLS, an unknown keymap name, and two instance entries.
// A CONTROLS table may mix a 'BASE' array entry with its own keys: B comes from BASE, and A is the
// script's own function.
TEST_F(PlayersTest, CreatePlayerReportsItsTableMistakesToTheScript) {
    start("",
          "function init()\n"
          "  print(pcall(CreatePlayer, 3))\n"
          "  print(pcall(CreatePlayer, { CONTROLS = { A = 'FORWARD' } }))\n"
          "  print(pcall(CreatePlayer, { CONTROLS = 'NO_SUCH_KEYMAP' }))\n"
          "  print(pcall(CreatePlayer, { 'H1', 'H2' }))\n"
          "  local p = CreatePlayer({ CONTROLS = { 'BASE', A = function() end } })\n"
          "  print(p.keymap.B, type(p.keymap.A), p.instance)\n"
          "end\n",
          2);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(output(), "false\tbad argument #1 to '?' (table or nil expected, got number)\n"
                        "false\tVirtual game buttons such as FORWARD are not allowed in keymaps\n"
                        "false\tFailed to find keymap with name NO_SUCH_KEYMAP\n"
                        "false\tOverwriting existing value\n"
                        "RIGHT\tfunction\tnil\n");
}

// PAD gives a player its pad; without one, the n-th player of the game's array takes pad n
// (PLAYERS in dictionary order, then the players scripts add). "pad" is in the player's
// table: read, written (nil for none) and listed by pairs.
TEST_F(PlayersTest, EachPlayerReadsOnePadByDefaultItsPlaceInTheGame) {
    // P1, first in G's array, reads pad 1; q's PAD '7' reads 7; r reads nil until it is stored.
    // Stored third, after P1 and Q, r reads 3. A nil write then reads back nil. Writes reject 0,
    // 1.5 and 33 as invalid, and reject a string such as '2' by its type. CreatePlayer's PAD takes
    // a string, and '0' fails there.
    start("    PLAYERS:\n"
          "        P1:\n"
          "            H1\n",
          "function init()\n"
          "  local players = ActiveGame.players\n"
          "  local q = CreatePlayer({ PAD = '7' })\n"
          "  local r = CreatePlayer()\n"
          "  print(players.P1.pad, q.pad, r.pad)\n"
          "  players.Q = q\n"
          "  players.R = r\n"
          "  print(q.pad, r.pad)\n"
          "  r.pad = 2 print(r.pad) r.pad = nil\n"
          "  print(r.pad)\n"
          "  print(pcall(function() r.pad = 0 end))\n"
          "  print(pcall(function() r.pad = 1.5 end))\n"
          "  print(pcall(function() r.pad = 33 end))\n"
          "  print(pcall(function() r.pad = '2' end))\n"
          "  print(pcall(CreatePlayer, { PAD = '0' }))\n"
          "  local keys = {}\n"
          "  for key in pairs(players.P1) do keys[table.getn(keys) + 1] = key end\n"
          "  table.sort(keys)\n"
          "  print(table.concat(keys, ' '))\n"
          "end\n",
          2);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(output(), "1\t7\tnil\n"
                        "7\t3\n"
                        "2\n"
                        "nil\n"
                        "false\tbad argument #3 to '?' (Invalid pad number)\n"
                        "false\tbad argument #3 to '?' (Invalid pad number)\n"
                        "false\tbad argument #3 to '?' (Invalid pad number)\n"
                        "false\tbad argument #3 to '?' (number or nil expected, got string)\n"
                        "false\tFailed to interpret 0 as pad\n"
                        "instance keymap name pad\n");
}

// A pad reaches only the player reading it, the keyboard every player; a keymap that binds
// START takes it before the game pauses, and with no such keymap any pad's START pauses.
TEST_F(PlayersTest, APadReachesOnlyItsPlayerAndStartPausesUnlessAKeymapTakesIt) {
    // P1 and P2 read pads 1 and 2. P2 binds PAD_START, and P1 does not.
    const std::string players = "    PLAYERS:\n"
                                "        P1:\n"
                                "            PAD: 1\n"
                                "            CONTROLS:\n"
                                "                PAD_A: print('P1 a')\n"
                                "                SPACE: print('P1 space')\n"
                                "        P2:\n"
                                "            PAD: 2\n"
                                "            CONTROLS:\n"
                                "                PAD_A: print('P2 a')\n"
                                "                PAD_START: print('P2 start')\n";
    struct Case {
        const char* input;
        const char* output;
    } const cases[] = {
        {"1 padadd 1\n1 padadd 2\n2 paddown 2 PAD_A\n3 paddown 1 PAD_A\n4 keydown SPACE\n",
         "P2 a\nP1 a\nP1 space\n"},
        {"1 padadd 1\n1 padadd 2\n2 paddown 2 PAD_START\n", "P2 start\n"},
        {"1 padadd 1\n1 padadd 2\n2 paddown 1 PAD_START\n", "paused\n"},
        // pad 3 belongs to no player, yet pauses the game
        {"1 padadd 1\n1 padadd 2\n1 padadd 3\n2 paddown 3 PAD_START\n3 paddown 3 PAD_A\n",
         "paused\n"},
    };
    // Each case is a fresh five-frame run with its own events, so nothing carries over between
    // cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        start(players, "", 5, c.input);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(output(), c.output);
    }
}

// Thirty pads plugged in during a game, one plugged in and pulled out in the same frame,
// then all pulled out while held and pad 1 plugged in again: the game runs on, and the
// player's pad is back with its number.
TEST_F(PlayersTest, ThirtyPadsComeAndGoWhileTheGamePlays) {
    // Pads 1 to 30 are plugged in in frame 2, pressed in frame 3 and pulled out in frame 4. Only
    // pad 1 is P1's, so frame 3 prints a single line.
    std::string input;
    for (int n = 1; n <= 30; ++n) {
        input += "2 padadd " + std::to_string(n) + "\n3 paddown " + std::to_string(n) +
                 " PAD_A\n4 padremove " + std::to_string(n) + "\n";
    }
    // Pad 31 comes and goes within frame 3. The event number 40 for the pad plugged in in frame 5
    // is not the player's pad number: its press in frame 6 still prints pad 1.
    input += "3 padadd 31\n3 padremove 31\n5 padadd 40\n6 paddown 40 PAD_A\n";
    start("    PLAYERS:\n"
          "        P1:\n"
          "            CONTROLS:\n"
          "                PAD_A: print('P1 a ' .. self.pad)\n",
          "", 7, input);
    EXPECT_EQ(run.status, 0) << run.err;
    // The churn must also leave standard error empty, not only the status at 0.
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(output(), "P1 a 1\nP1 a 1\n");
}

// The `check` callback runs after CloseSelf has closed G. By then the kept table reads nil for P1,
// writing to it raises "No active game", and pairs yields no keys. The player p1 read before the
// close still prints H1.
TEST_F(PlayersTest, AKeptPlayerTableReportsThatNoGameIsActive) {
    start("    PLAYERS:\n"
          "        P1:\n"
          "            H1\n",
          "function active()\n"
          "  local players = ActiveGame.players\n"
          "  local p1 = players.P1\n"
          "  CloseSelf({ check = function()\n"
          "    print(players.P1, p1.instance, pcall(function() players.P1 = nil end))\n"
          "    for key in pairs(players) do print(key) end\n"
          "  end })\n"
          "end\n",
          4);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(output(), "nil\tH1\tfalse\ttest.lua:5: No active game\n");
}

} // namespace
} // namespace qm::test
