// The SCREENS entries of GAME objects.
#include <gtest/gtest.h>

#include "defs/direction.h"
#include "defs/objects_fixture.h"
#include "world/game_definition.h"

namespace qm::test {
namespace {

// Adds nothing to the base fixture; every test reads its own GAME text.
class ScreensDefinitionTest : public ObjectsTest {};

TEST_F(ScreensDefinitionTest, CountSplitAndEachScreensTargetAndCamera) {
    // SCREENn fills entries[n-1], so SCREEN1 is entries[0] and SCREEN3 is entries[2]. G sets
    // count, split and two screens. H sets only SCREEN2's camera, which shows what is left unset
    // elsewhere.
    ASSERT_EQ(read("GAME OBJECT\n"
                   "[G]\n"
                   "    SCREENS:\n"
                   "        COUNT: 3\n"
                   "        SPLIT: HORIZONTAL\n"
                   "        SCREEN1:\n"
                   "            TRACKS: P1\n"
                   "        SCREEN3:\n"
                   "            CAMERA: WIDE\n"
                   "            TRACKS: hero\n"
                   "[H]\n"
                   "    SCREENS:\n"
                   "        SCREEN2:\n"
                   "            CAMERA: WIDE\n"),
              std::nullopt);
    const ScreenSettings& g = definition<GameDefinition>("G").screens;
    EXPECT_EQ(g.count, 3);
    EXPECT_EQ(g.split, DIRECTION_HORIZONTAL);
    // Fields never given read as empty strings, for example SCREEN1's camera and the whole of
    // SCREEN2 in G.
    EXPECT_EQ(g.entries[0].tracks, "P1");
    EXPECT_EQ(g.entries[0].camera, "");
    EXPECT_EQ(g.entries[1].tracks, "");
    EXPECT_EQ(g.entries[2].tracks, "hero");
    EXPECT_EQ(g.entries[2].camera, "WIDE");
    const ScreenSettings& h = definition<GameDefinition>("H").screens;
    // Without COUNT or SPLIT, H keeps INT32_MIN as its count and 0 as its split. These are values
    // the reads reject, since COUNT 0 fails and SPLIT UP fails.
    EXPECT_EQ(h.count, INT32_MIN);
    EXPECT_EQ(h.split, 0u);
    EXPECT_EQ(h.entries[1].camera, "WIDE");
}

TEST_F(ScreensDefinitionTest, ScreensLinesReportTheirFaults) {
    const char* head = "GAME OBJECT\n[G]\n    SCREENS:\n";
    struct Case {
        const char* lines;
        const char* report;
    };
    const Case cases[] = {
        {"        COUNT: 5\n", "t.txt,4: G: Invalid game screen count\n"},
        {"        COUNT: 0\n", "t.txt,4: G: Invalid game screen count\n"},
        {"        COUNT: two\n", "t.txt,4: G: Failed to interpret two as an integer\n"},
        {"        COUNT: 2\n        COUNT: 3\n", "t.txt,5: G: Overwriting existing value\n"},
        {"        COUNT\n", "t.txt,4: G: Missing property\n"},
        {"        SPLIT: UP\n", "t.txt,4: G: Invalid game screen split direction\n"},
        {"        SPLIT: SIDEWAYS\n", "t.txt,4: G: Failed to interpret SIDEWAYS as direction\n"},
        {"        SPLIT: VERTICAL\n        SPLIT: HORIZONTAL\n",
         "t.txt,5: G: Overwriting existing value\n"},
        {"        SCREEN1:\n            TRACKS: A\n            TRACKS: B\n",
         "t.txt,6: G: Overwriting existing value\n"},
        {"        SCREEN4:\n            CAMERA: A\n            CAMERA: B\n",
         "t.txt,6: G: Overwriting existing value\n"},
        {"        SCREEN1:\n            FOLLOWS: A\n", "t.txt,5: G: Failed to interpret FOLLOWS\n"},
        {"        SCREEN5:\n            TRACKS: A\n", "t.txt,5: G: Failed to interpret SCREEN5\n"},
        {"        SIZE: 2\n", "t.txt,4: G: Failed to interpret SIZE\n"},
    };
    for (const Case& c : cases) {
        // Labels any failure with the case's lines.
        SCOPED_TRACE(c.lines);
        EXPECT_EQ(read(std::string(head) + c.lines), c.report);
    }
}

} // namespace
} // namespace qm::test
