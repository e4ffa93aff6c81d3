/*
 * Drives the engine's stack of menu stages through its trigger scripts and checks what they print
 * and what it reports. Each test writes menu definitions, runs the "stages" fixture unpaced for a
 * number of frames or with an input file, then compares the INIT, ACTIVE, RETURN and EXIT prints
 * on stdout and any fatal report on stderr. The cases cover the order in which launches and closes
 * are carried out, how CloseSelf and CloseUntil results reach the new top stage, which requests
 * are dropped once their stage is gone, the cap of 4096 requests in one frame, and how the last
 * frame or a closed window closes every stage.
 */
#include <gtest/gtest.h>

#include <string>

#include "e2e/engine_run.h"

namespace qm::test {
namespace {

// Each test writes its own common/menus.txt beside the fixture's COMMONS entry file.
class StagesTest : public ::testing::Test {
  protected:
    // Both lists come by value so --unpaced and menus.txt are added to copies; the menus file goes
    // after any extra files.
    void start(const std::string& menus, std::vector<std::string> args,
               std::vector<std::pair<std::string, std::string>> files = {}) {
        files.emplace_back("common/menus.txt", "MENU OBJECT\n" + menus);
        args.push_back("--unpaced");
        run = runEngineBinary("stages", args, files);
    }
    EngineRun run;
};

// Shared by several tests: MAIN_MENU launches SUB with args { n = 4 }, and its RETURN prints
// results.score, or nil when SUB closed without results.
constexpr const char* kMainAndSub =
    "[MAIN_MENU]\n"
    "    INIT_SCRIPT: print('init ' .. self.name) LaunchMenu('SUB', { n = 4 })\n"
    "    RETURN_SCRIPT: print('return ' .. self.name .. ' ' .. tostring(self.results and "
    "self.results.score))\n"
    "    EXIT_SCRIPT: print('exit ' .. self.name)\n";

// SUB's EXIT is given in the SCRIPTS: EXIT form here; after three frames the stages close top
// first, and no RETURN runs for MAIN_MENU.
TEST_F(StagesTest, StartRunsInitAndTheLastFrameClosesEveryStageFromTheTop) {
    start(std::string(kMainAndSub) + "[SUB]\n"
                                     "    INIT_SCRIPT: print('init SUB ' .. self.args.n)\n"
                                     "    SCRIPTS:\n"
                                     "        EXIT: print('exit SUB')\n",
          {"--frames", "3"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "init MAIN_MENU\ninit SUB 4\nexit SUB\nexit MAIN_MENU\n");
}

// SUB closes itself with { score = 7 } from its first ACTIVE, so MAIN_MENU's RETURN prints 7
// before the last frame closes it.
TEST_F(StagesTest, CloseSelfHandsResultsToTheNewTopBeforeItsReturnTrigger) {
    start(std::string(kMainAndSub) + "[SUB]\n    ACTIVE_SCRIPT: CloseSelf({ score = 7 })\n",
          {"--frames", "3"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "init MAIN_MENU\nreturn MAIN_MENU 7\nexit MAIN_MENU\n");
}

// Closing the only stage is ignored: no RETURN is printed, and MAIN_MENU stays until the last
// frame's EXIT.
TEST_F(StagesTest, CloseSelfOnTheBottomStageDoesNothing) {
    start("[MAIN_MENU]\n"
          "    ACTIVE_SCRIPT: CloseSelf()\n"
          "    RETURN_SCRIPT: print('return')\n"
          "    EXIT_SCRIPT: print('exit')\n",
          {"--frames", "3"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "exit\n");
}

// The first CloseUntil names the caller itself and fails; pcall catches it and select(2, ...)
// prints the message, then the second CloseUntil closes SUB and hands { score = 1 } to MAIN_MENU.
TEST_F(StagesTest, CloseUntilWithTheCallersOwnNameFails) {
    start(std::string(kMainAndSub) +
              "[SUB]\n"
              "    INIT_SCRIPT: print(select(2, pcall(CloseUntil, 'SUB'))) CloseUntil('MAIN_MENU', "
              "{ score = 1 })\n",
          {"--frames", "3"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("No window with given name exists on stack below the caller"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("return MAIN_MENU 1\n"), std::string::npos) << run.out;
}

// THIRD is launched and initialised before SUB's close is carried out, and that close takes THIRD
// down with SUB, top first, so MAIN_MENU gets nil results.
TEST_F(StagesTest, LaunchThenCloseSelfInOneTriggerClosesBoth) {
    start(std::string(kMainAndSub) + "[SUB]\n"
                                     "    ACTIVE_SCRIPT: LaunchMenu('THIRD') CloseSelf()\n"
                                     "    EXIT_SCRIPT: print('exit SUB')\n"
                                     "[THIRD]\n"
                                     "    INIT_SCRIPT: print('init THIRD')\n"
                                     "    EXIT_SCRIPT: print('exit THIRD')\n",
          {"--frames", "3"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "init MAIN_MENU\ninit THIRD\nexit THIRD\nexit SUB\nreturn MAIN_MENU nil\n"
                       "exit MAIN_MENU\n");
}

// A close request belongs to the stage that made it, not to whatever stage takes its place:
// once that stage is gone, its CloseSelf closes nothing, and a CloseUntil whose target is
// gone keeps nothing either, even when stages launched meanwhile take the same memory.
TEST_F(StagesTest, CloseRequestsOfStagesThatAreGoneCloseNothing) {
    // Builds a menu definition whose INIT, RETURN and EXIT each print the trigger and the menu's
    // name.
    auto launched = [](const std::string& name) {
        return "[" + name + "]\n    INIT_SCRIPT: print('init " + name +
               "')\n    RETURN_SCRIPT: print('return " + name +
               "')\n    EXIT_SCRIPT: print('exit " + name + "')\n";
    };
    struct Case {
        const char* what;
        std::string menus;
        const char* out;
    };
    // In the first case the second CloseSelf belongs to the already closed SUB, so OTHER survives
    // until the end; in the second, CloseUntil('SUB') names a closed stage, so X, Y and Z stay
    // open and close Z first.
    const Case cases[] = {
        {"close self, launch, close self again",
         std::string(kMainAndSub) +
             "[SUB]\n"
             "    ACTIVE_SCRIPT: CloseSelf() LaunchMenu('OTHER') CloseSelf()\n"
             "    EXIT_SCRIPT: print('exit SUB')\n" +
             launched("OTHER"),
         "init MAIN_MENU\nexit SUB\nreturn MAIN_MENU nil\ninit OTHER\nexit OTHER\n"
         "exit MAIN_MENU\n"},
        {"close until a stage that a launch replaced",
         std::string(kMainAndSub) +
             "[SUB]\n"
             "    INIT_SCRIPT: LaunchMenu('TOP')\n"
             "    EXIT_SCRIPT: print('exit SUB')\n"
             "[TOP]\n"
             "    ACTIVE_SCRIPT: CloseUntil('MAIN_MENU') LaunchMenu('X') LaunchMenu('Y') "
             "LaunchMenu('Z') CloseUntil('SUB')\n"
             "    EXIT_SCRIPT: print('exit TOP')\n" +
             launched("X") + launched("Y") + launched("Z"),
         "init MAIN_MENU\nexit TOP\nexit SUB\nreturn MAIN_MENU nil\ninit X\ninit Y\ninit Z\n"
         "exit Z\nexit Y\nexit X\nexit MAIN_MENU\n"},
    };
    // run is reassigned on each pass, and SCOPED_TRACE tags any failure with its case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.menus, {"--frames", "3"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
}

// Install is called with the table as its first argument, as a method call would pass it.
TEST_F(StagesTest, InstalledScriptWaitsThenRunsItsDuration) {
    start(
        "[MAIN_MENU]\n"
        "    INIT_SCRIPT: self.scripts.Install(self.scripts, { 3, function(n) print('call ' .. n) "
        "end, 2 })\n"
        "    ACTIVE_SCRIPT: frame = (frame or 0) + 1 print('tick ' .. frame)\n",
        {"--frames", "7"});
    // With { 3, function, 2 } the calls follow ticks 3, 4 and 5, with n counting 1 to 3, and none
    // follow ticks 6 and 7.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "tick 1\ntick 2\ntick 3\ncall 1\ntick 4\ncall 2\ntick 5\ncall 3\n"
                       "tick 6\ntick 7\n");
}

// The error in SUB's first ACTIVE ends the run early with status 1, though five frames were asked
// for.
TEST_F(StagesTest, ScriptErrorInATriggerIsFatalWithTracebackAndContext) {
    start(std::string(kMainAndSub) + "[SUB]\n    ACTIVE_SCRIPT: error('broken ' .. self.name)\n",
          {"--frames", "5"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("ERROR ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("Unhandled Lua runtime error\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("broken SUB"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("stack traceback:"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Active context at the time of error: menu instance context of SUB\n"),
              std::string::npos)
        << run.err;
}

TEST_F(StagesTest, UnknownMenuNameIsFatal) {
    start("[MAIN_MENU]\n    INIT_SCRIPT: LaunchMenu('NOPE')\n", {"--frames", "3"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("\nFailed to find a menu with name NOPE\n"), std::string::npos)
        << run.err;
}

// The second LaunchGame fails at once because a game launch is already pending, which pcall
// catches and prints; NOGAME itself fails only later, fatally, when the queued launch is carried
// out.
TEST_F(StagesTest, UnknownGameNameIsFatalWhenTheLaunchIsCarriedOut) {
    start("[MAIN_MENU]\n"
          "    INIT_SCRIPT: LaunchGame('NOGAME') print(select(2, pcall(LaunchGame, 'OTHER')))\n",
          {"--frames", "3"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("Cannot launch game when a game is already active"), std::string::npos)
        << run.out;
    EXPECT_NE(run.err.find("\nFailed to find a game with name \"NOGAME\"\n"), std::string::npos)
        << run.err;
}

// The input file closes the window at frame 4 with no --frames limit; the stages close top first,
// and MAIN_MENU gets no RETURN.
TEST_F(StagesTest, ClosingTheWindowClosesEveryStage) {
    start(std::string(kMainAndSub) + "[SUB]\n    EXIT_SCRIPT: print('exit SUB')\n",
          {"--input", "in.txt"}, {{"in.txt", "4 quit\n"}});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "init MAIN_MENU\nexit SUB\nexit MAIN_MENU\n");
}

// The ESCAPE keydown at frame 2 closes SUB, which prints MAIN_MENU's RETURN with nil; the keyup
// and the later ESCAPE presses at frames 4 and 5 leave the bottom MAIN_MENU open until frame 6
// ends.
TEST_F(StagesTest, EscapeClosesAMenuAboveTheBottomOnly) {
    start(std::string(kMainAndSub) + "[SUB]\n    EXIT_SCRIPT: print('exit SUB')\n",
          {"--frames", "6", "--input", "in.txt"},
          {{"in.txt", "2 keydown ESCAPE\n2 keyup ESCAPE\n4 keydown ESCAPE SHIFT\n"
                      "5 keydown ESCAPE\n"}});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "init MAIN_MENU\nexit SUB\nreturn MAIN_MENU nil\nexit MAIN_MENU\n");
}

// A menu that launches itself from INIT would keep one frame's request pass going for ever.
// Launches made during the pass still join it; the 4097th request of one pass is fatal.
TEST_F(StagesTest, RunawayLaunchesEndInAFatalReportAfter4096Requests) {
    struct Case {
        const char* subInit; // SUB's INIT, after counting its runs
        const char* counted; // what the counting printed before the fatal report
    };
    // Worked counts: MAIN_MENU's launch is request 1, and each SUB INIT adds 1 in the first case
    // (run 4096 makes request 4097) and 2 in the second (run 2048 makes requests 4096 and 4097),
    // so the last number printed is 4096 or 2048.
    const Case cases[] = {
        // Every request launches: the stack grows by one stage per request.
        {"LaunchMenu('SUB')", "1024\n2048\n3072\n4096\n"},
        // Close and launch take turns: the stack stays two stages deep.
        {"CloseSelf() LaunchMenu('SUB')", "1024\n2048\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subInit);
        start(std::string("[MAIN_MENU]\n"
                          "    INIT_SCRIPT: LaunchMenu('SUB')\n"
                          "[SUB]\n"
                          "    INIT_SCRIPT: runs = (runs or 0) + 1 "
                          "if runs % 1024 == 0 then print(runs) end ") +
                  c.subInit + "\n",
              {"--frames", "3"});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.out, c.counted);
        EXPECT_EQ(run.err.rfind("ERROR ", 0), 0u) << run.err;
        std::string message = "\nMore than 4096 stage requests in one frame\n";
        // Guards substr, which would throw if stderr were shorter than the message.
        ASSERT_GE(run.err.size(), message.size()) << run.err;
        EXPECT_EQ(run.err.substr(run.err.size() - message.size()), message) << run.err;
        // The first newline in stderr must be the one that starts the message, so the report is
        // only the ERROR line and this message, with no traceback between them.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - message.size()) << run.err;
    }
}

// --frames N ends the run after frame N even when scripts answer its close-all by launching
// again: what is still open is closed from the top with EXIT, and what those EXIT triggers
// queue is dropped, without a RETURN trigger.
TEST_F(StagesTest, TheLastFrameEndsTheRunEvenWhenExitLaunchesAgain) {
    struct Case {
        const char* menus;
        const char* out;
    };
    // In both cases the launches queued by the first round of EXIT triggers are carried out, and
    // that stage is closed again; whatever its own EXIT then queues is dropped.
    const Case cases[] = {
        {"[MAIN_MENU]\n"
         "    INIT_SCRIPT: print('init')\n"
         "    RETURN_SCRIPT: print('return')\n"
         "    EXIT_SCRIPT: print('exit') LaunchMenu('MAIN_MENU')\n",
         "init\nexit\ninit\nexit\n"},
        {"[MAIN_MENU]\n"
         "    INIT_SCRIPT: print('init MAIN') LaunchMenu('SUB')\n"
         "    RETURN_SCRIPT: print('return MAIN')\n"
         "    EXIT_SCRIPT: print('exit MAIN')\n"
         "[SUB]\n"
         "    INIT_SCRIPT: print('init SUB ' .. tostring(self.args and self.args.n))\n"
         "    EXIT_SCRIPT: print('exit SUB') LaunchMenu('SUB', { n = 1 }) CloseSelf({ r = 1 })\n",
         "init MAIN\ninit SUB nil\nexit SUB\nexit MAIN\ninit SUB 1\nexit SUB\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menus);
        start(c.menus, {"--frames", "3"});
        EXPECT_EQ(run.status, 0) << run.err;
        // The dropped requests must not produce any report on stderr.
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, c.out);
    }
}

// Unlike the last frame, a closed window does not end the run: the EXIT relaunches MAIN_MENU once
// (the global again persists across instances), ticks continue at 3, and frame 4 ends the run with
// a final EXIT.
TEST_F(StagesTest, ClosingTheWindowIsACloseAllThatScriptsMayAnswer) {
    start("[MAIN_MENU]\n"
          "    INIT_SCRIPT: print('init')\n"
          "    ACTIVE_SCRIPT: frame = (frame or 0) + 1 print('tick ' .. frame)\n"
          "    EXIT_SCRIPT: print('exit') if not again then again = true "
          "LaunchMenu('MAIN_MENU') end\n",
          {"--frames", "4", "--input", "in.txt"}, {{"in.txt", "2 quit\n"}});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "init\ntick 1\ntick 2\nexit\ninit\ntick 3\ntick 4\nexit\n");
}

TEST_F(StagesTest, UnknownMenuKeyIsAFatalDefinitionError) {
    start("[MAIN_MENU]\n    IS_FULLSCREEN\n    COLOUR: red\n", {"--frames", "1"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("\nmenus.txt,4: MAIN_MENU: Failed to interpret COLOUR\n"),
              std::string::npos)
        << run.err;
}

} // namespace
} // namespace qm::test
