// The files the automation options write: one that cannot be written whole (a full disk,
// a folder that does not exist) never passes for a good one. The run itself goes on to
// its end, and the engine then names the file and why on standard error and exits with 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/engine_run.h"

namespace qm::test {
namespace {

// The "actors" fixture's game G with one actor, so every option has something to write
// (the memory log a line when G closes at the end); G's EXIT trigger shows the run
// reached its end.
const std::vector<std::pair<std::string, std::string>> kGameWithAnActor = {
    {"games/g/main.txt", "GAME OBJECT\n[G]\n    FILES: maps.txt\n    FILES: actors.txt\n"
                         "    FILES: heroes.txt\n    EXIT_SCRIPT: print('G closed')\n"},
    {"games/g/actors.txt", "ACTOR OBJECT\n[HERO]\n    SPRITES:\n        RED: images/red.png\n"
                           "    ANIMATION_SEQUENCES:\n        STILL:\n            RED: 1\n"
                           "    ACTIONS:\n        STAND:\n            TYPE: IDLE\n"
                           "            ANIMATION:\n                STILL: REPEAT\n"},
    {"games/g/heroes.txt",
     "ACTOR INSTANCE\n[h]\n    INSTANCE_OF: HERO\n    POSITION: (1,1)\n    IN_MAP: M\n"},
};

TEST(OutputFilesTest, AFileThatCannotBeWrittenIsNamedWithItsReasonAndTheStatusIsOne) {
    struct Target {
        const char* path;
        const char* reason;
    } const targets[] = {
        {"/dev/full", "No space left on device"},
        {"no/such/folder/out.txt", "No such file or directory"},
    };
    for (const char* option : {"--screenshot", "--memory-log", "--frame-times", "--trace"}) {
        for (const Target& target : targets) {
            SCOPED_TRACE(std::string(option) + " " + target.path);
            EngineRun run = runEngineBinary(
                "actors", {"--frames", "4", "--unpaced", option, target.path}, kGameWithAnActor);
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, std::string("quillmere: cannot write ") + target.path + ": " +
                                   target.reason + "\n");
            // A file in a missing folder is refused before anything runs; the rest is only
            // found out as the file is written.
            bool refusedAtOnce = target.path[0] != '/' && std::string(option) != "--screenshot";
            EXPECT_EQ(run.out, refusedAtOnce ? "" : "G closed\n");
        }
    }
}

} // namespace
} // namespace qm::test
