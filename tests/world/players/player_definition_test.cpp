// The PLAYERS entries of GAME objects.
#include <gtest/gtest.h>

#include "core/dictionary.h"
#include "defs/objects_fixture.h"
#include "world/game_definition.h"
#include "world/players/player.h"

namespace qm::test {
namespace {

// Every test in this fixture runs registerPlayers after the base fixture's setup, before any GAME
// text is read.
class PlayerDefinitionTest : public ObjectsTest {
  protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        registerPlayers();
    }
    // Looks up the named game's definition and searches its players dictionary for the name; when
    // the game has no players dictionary it returns nullptr without searching.
    const PlayerDefinition* player(const char* game, const char* name) {
        Dictionary* players = definition<GameDefinition>(game).players;
        return players ? static_cast<const PlayerDefinition*>(dictFind(players, name)) : nullptr;
    }
};

TEST_F(PlayerDefinitionTest, EachNameHoldsItsControlsAndItsInstance) {
    // P1 appears twice, and the checks below expect both blocks to land on one definition. LEFT
    // comes from the first block, SPACE from the second, and the parent and pad set earlier
    // survive. P3, written without a colon, is still expected to exist.
    ASSERT_EQ(read("GAME OBJECT\n"
                   "[G]\n"
                   "    PLAYERS:\n"
                   "        P1:\n"
                   "            CONTROLS:\n"
                   "                LEFT: LEFT\n"
                   "                BASE_KEYS\n"
                   "            HERO\n"
                   "            PAD: 3\n"
                   "        P2:\n"
                   "            CONTROLS: OTHER_KEYS\n"
                   "        P1:\n"
                   "            CONTROLS:\n"
                   "                SPACE: A\n"
                   "        P3\n"),
              std::nullopt);
    const PlayerDefinition* one = player("G", "P1");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->state, PLAYER_DEFINITION);
    // Each CONTROLS line reads key: button. Key LEFT fills the slot of button LEFT at index 0, and
    // key SPACE fills the slot of button A at index 4. A bare name in the block, BASE_KEYS,
    // becomes the keymap's parent.
    EXPECT_EQ(one->keymap.buttons[0], parseKey("LEFT"));
    EXPECT_EQ(one->keymap.buttons[4], parseKey("SPACE"));
    EXPECT_EQ(one->keymap.parent, "BASE_KEYS");
    EXPECT_EQ(one->instance, "HERO");
    EXPECT_EQ(one->pad, 3);
    const PlayerDefinition* two = player("G", "P2");
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->keymap.parent, "OTHER_KEYS");
    // P2 never names an instance or a pad, so both keep their unset values: no instance and pad 0.
    EXPECT_FALSE(two->instance);
    EXPECT_EQ(two->pad, 0);
    const PlayerDefinition* three = player("G", "P3");
    ASSERT_NE(three, nullptr);
    EXPECT_FALSE(three->keymap.parent);
}

TEST_F(PlayerDefinitionTest, PlayerLinesReportTheirFaults) {
    const char* head = "GAME OBJECT\n[G]\n    PLAYERS:\n        P1:\n";
    struct Case {
        const char* lines;
        const char* report;
    };
    const Case cases[] = {
        {"            HERO\n            VILLAIN\n", "t.txt,6: G: Overwriting existing value\n"},
        {"            KEYMAP: K\n", "t.txt,5: G: Failed to interpret KEYMAP\n"},
        {"            CONTROLS:\n                A: FORWARD\n",
         "t.txt,6: G: Virtual game buttons such as FORWARD are not allowed in keymaps\n"},
        {"            CONTROLS:\n                BASE\n                MORE\n",
         "t.txt,7: G: Overwriting existing value\n"},
        {"            PAD: 1\n            PAD: 2\n", "t.txt,6: G: Overwriting existing value\n"},
        {"            PAD: 0\n", "t.txt,5: G: Failed to interpret 0 as pad\n"},
        {"            PAD: 33\n", "t.txt,5: G: Failed to interpret 33 as pad\n"},
        {"            PAD: two\n", "t.txt,5: G: Failed to interpret two as an integer\n"},
        {"            PAD\n", "t.txt,5: G: Missing property\n"},
        {"            CONTROLS:\n                SHIFT+PAD_A: A\n",
         "t.txt,6: G: Failed to interpret SHIFT+PAD_A as signal\n"},
    };
    for (const Case& c : cases) {
        // Labels any failing expectation with the lines of the case that produced it.
        SCOPED_TRACE(c.lines);
        EXPECT_EQ(read(std::string(head) + c.lines), c.report);
    }
}

} // namespace
} // namespace qm::test
