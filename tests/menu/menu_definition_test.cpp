// Mints, appearances and borders as MENU definitions give them, and their inheritance from
// MAIN_MENU to a menu and from a menu to its mints.
#include <gtest/gtest.h>

#include <string>

#include "defs/color.h"
#include "defs/objects_fixture.h"
#include "defs/registry.h"
#include "defs/script_container.h"
#include "menu/menu_definition.h"

namespace qm::test {
namespace {

// The helpers turn parsed values into short strings so expectations read like the definition text.
class MenuDefinitionTest : public ObjectsTest {
  protected:
    MenuDefinition& menu(const char* name) { return definition<MenuDefinition>(name); }
    // Linear search by name. When no mint matches it records a failure and returns the first mint,
    // so the test goes on instead of crashing on a missing reference.
    static Mint& mint(MenuDefinition& m, const char* name) {
        for (auto& own : m.mints) {
            if (own->name == name) return *own;
        }
        ADD_FAILURE() << "no mint " << name;
        return *m.mints.front();
    }
    // A present color prints with its priority. In these tests 8 marks a value set in its own
    // block, 4 one inherited from a parent, and 2 one spread from the whole border to a side.
    static std::string color(const PrioritizedColor& c) {
        return c.color.present ? colorText(c.color) + "/" + std::to_string(c.priority) : "unset";
    }
    static std::string width(const ViewportLength& length) {
        std::string text;
        viewportLengthText(length, text);
        return text;
    }
};

// Menu `M` with one mint `A`, indented so the mint's keys follow at twelve spaces.
constexpr const char* kMintHeader = "MENU OBJECT\n[M]\n    MINTS:\n        A:\n";
constexpr const char* kPlaced = "            POSITION: (1 TILE, 1 TILE)\n"
                                "            DIMENSIONS: (2 TILES x 1 TILE)\n";

// `read` yields `nullopt` on success and the fault text otherwise.
TEST_F(MenuDefinitionTest, MintKeysFillTheRecord) {
    ASSERT_EQ(read(std::string(kMintHeader) + kPlaced +
                   "            TYPE: INPUT\n"
                   "            TEXT: hello\n"
                   "            TEXT:\n"
                   "                PLACEHOLDER: name?\n"
                   "            PRESS_SCRIPT: print('pressed')\n"
                   "            APPEARANCE:\n"
                   "                ACTIVE_COLOR: RED\n"
                   "                TEXT:\n"
                   "                    FONT: F\n"
                   "                BORDER:\n"
                   "                    WIDTH: 2 PIXELS\n"),
              std::nullopt);
    Mint& a = mint(menu("M"), "A");
    EXPECT_EQ(a.type, MINT_INPUT);
    EXPECT_EQ(a.text.text, "hello");
    EXPECT_EQ(a.text.placeholder, "name?");
    EXPECT_FALSE(a.scripts->triggers[MINT_TRIGGER_PRESS].function.empty());
    EXPECT_EQ(color(a.appearance.background.active), "(255,0,0)/8");
    EXPECT_EQ(a.appearance.text.font, "F");
    EXPECT_TRUE(a.appearance.border.visible);
    // The right edge is position plus size: 1 TILE + 2 TILES gives 3 TILES.
    EXPECT_EQ(width(a.bounds.x2), "3 TILES");
}

TEST_F(MenuDefinitionTest, MintFaults) {
    struct Case {
        const char* rule;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"an unknown type", std::string(kMintHeader) + kPlaced + "            TYPE: SLIDER\n",
         "t.txt,7: M: Failed to interpret SLIDER\n"},
        {"a second type",
         std::string(kMintHeader) + kPlaced + "            TYPE: LABEL\n            TYPE: BUTTON\n",
         "t.txt,8: M: Overwriting existing value\n"},
        {"a second text",
         std::string(kMintHeader) + kPlaced + "            TEXT: a\n            TEXT: b\n",
         "t.txt,8: M: Overwriting existing value\n"},
        {"an unknown key", std::string(kMintHeader) + kPlaced + "            COLOUR: RED\n",
         "t.txt,7: M: Failed to interpret COLOUR\n"},
        {"no type", std::string(kMintHeader) + kPlaced,
         "t.txt,2: M: Missing essential information for mint type\n"},
        {"no dimensions",
         std::string(kMintHeader) +
             "            POSITION: (1 TILE, 1 TILE)\n            TYPE: LABEL\n",
         "t.txt,2: M: Incomplete viewport rectangle\n"},
        {"a second border width",
         std::string(kMintHeader) + kPlaced +
             "            TYPE: LABEL\n            APPEARANCE:\n                BORDER:\n"
             "                    WIDTH: 1 PIXEL\n                    WIDTH: 2 PIXELS\n",
         "t.txt,11: M: Overwriting existing value\n"},
        {"an unknown appearance key",
         std::string(kMintHeader) + kPlaced +
             "            APPEARANCE:\n                SHADOW: RED\n",
         "t.txt,8: M: Failed to interpret SHADOW\n"},
    };
    // The trace names the rule so a failing case is identifiable among the loop's iterations.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(read(c.text), c.message);
    }
}

// The whole-border width and color reach every side that lacks its own value. Only `LEFT` keeps
// its explicit width, and only `UP` gains an inactive color.
TEST_F(MenuDefinitionTest, TheWholeBorderSpreadsToSidesWithoutValuesOfTheirOwn) {
    ASSERT_EQ(read("MENU OBJECT\n[M]\n    APPEARANCE:\n        BORDER:\n"
                   "            WIDTH: 3 PIXELS\n"
                   "            ACTIVE_COLOR: BLUE\n"
                   "            LEFT:\n"
                   "                WIDTH: 5 PIXELS\n"
                   "            UP:\n"
                   "                INACTIVE_COLOR: RED\n"),
              std::nullopt);
    const BorderAppearance& border = menu("M").appearance.border;
    EXPECT_TRUE(border.visible);
    EXPECT_EQ(width(border.sides[SIDE_LEFT].width), "5 PIXELS");
    EXPECT_EQ(border.sides[SIDE_LEFT].widthPriority, PRIORITY_EXPLICIT);
    // The derived sides also take the axis of their own side, so a derived width measures along
    // the right direction.
    for (int side : {SIDE_RIGHT, SIDE_UP, SIDE_DOWN}) {
        SCOPED_TRACE(side);
        EXPECT_EQ(width(border.sides[side].width), "3 PIXELS");
        EXPECT_EQ(border.sides[side].widthPriority, PRIORITY_DERIVED);
        EXPECT_EQ(border.sides[side].width.axis, sideAxis(side));
        EXPECT_EQ(color(border.sides[side].colors.active), "(0,0,255)/2");
    }
    EXPECT_EQ(color(border.sides[SIDE_UP].colors.inactive), "(255,0,0)/8");
    // The whole border gives no inactive color, so a side without its own stays unset.
    EXPECT_EQ(color(border.sides[SIDE_DOWN].colors.inactive), "unset");
}

// MAIN_MENU -> the menu's default mint appearance -> each mint without a value of its own.
TEST_F(MenuDefinitionTest, MintsInheritThroughTheirMenuFromMainMenu) {
    ASSERT_EQ(read("MENU OBJECT\n"
                   "[MAIN_MENU]\n"
                   "    APPEARANCE:\n"
                   "        BACKGROUND_COLOR: (1,2,3)\n"
                   "        MINTS:\n"
                   "            ACTIVE_COLOR: GREEN\n"
                   "            INACTIVE_COLOR: BLUE\n"
                   "            TEXT:\n"
                   "                FONT: MAIN_FONT\n"
                   "            BORDER:\n"
                   "                WIDTH: 1 PIXEL\n"
                   "[M]\n"
                   "    APPEARANCE:\n"
                   "        MINTS:\n"
                   "            INACTIVE_COLOR: WHITE\n"
                   "    MINTS:\n"
                   "        OWN:\n"
                   "            TYPE: BUTTON\n" +
                   std::string(kPlaced) +
                   "            APPEARANCE:\n"
                   "                ACTIVE_COLOR: RED\n"
                   "        PLAIN:\n"
                   "            TYPE: BUTTON\n" +
                   kPlaced),
              std::nullopt);
    // The objects must be registered before `findObject` can look them up. Only then can the menu
    // inherit from the registered `MAIN_MENU`.
    registerRead();
    ObjectQuery query;
    query.name = "M";
    query.concreteType = CONCRETE_MENU;
    ASSERT_NE(findObject(query), nullptr);
    MenuDefinition& m = *static_cast<MenuDefinition*>(query.definition);
    inheritFromMainMenu(m, *query.object);
    // `M` sets no background, so it takes the `MAIN_MENU` one at the inherited priority 4.
    EXPECT_EQ(color(m.appearance.background), "(1,2,3)/4");
    // The menu's own mint default, white at 8, wins over the blue from `MAIN_MENU`.
    EXPECT_EQ(color(m.appearance.mints.background.inactive), "(255,255,255)/8");
    Mint& own = mint(m, "OWN");
    Mint& plain = mint(m, "PLAIN");
    EXPECT_EQ(color(own.appearance.background.active), "(255,0,0)/8");
    // `PLAIN` sets nothing, so green passes from `MAIN_MENU` through the menu and arrives at
    // priority 4.
    EXPECT_EQ(color(plain.appearance.background.active), "(0,255,0)/4");
    // The menu's own white reaches the mint as an inherited 4, not the 8 it has in the menu.
    EXPECT_EQ(color(plain.appearance.background.inactive), "(255,255,255)/4");
    EXPECT_EQ(plain.appearance.text.font, "MAIN_FONT");
    // The width is printed as "1 PIXELS", without singular agreement.
    EXPECT_EQ(width(plain.appearance.border.sides[SIDE_DOWN].width), "1 PIXELS");
    // An inherited border width is enough to make the border visible.
    EXPECT_TRUE(plain.appearance.border.visible);
}

} // namespace
} // namespace qm::test
