// Reading TEXT blocks into text appearances, and inheriting appearances by priority.
#include "text/text_appearance.h"

#include <lua.hpp>

#include "defs/definition_tree.h"
#include "defs/lua_definitions.h"
#include "defs/value_fixture.h"
#include "text/text_fixture.h"

namespace qm::test {
namespace {

// Adds readBlock, which sends a Lua table through the same definition-tree path a TEXT block
// takes.
class TextAppearanceTest : public TextTest {
  protected:
    // Reads the Lua table constructor as the lines of a TEXT block into appearance.
    Outcome readBlock(TextAppearance& appearance, const std::string& table) {
        // The table that is returned is left on top of the Lua stack, which is where index -1
        // reads it.
        EXPECT_EQ(luaL_dostring(L, ("return " + table).c_str()), 0);
        DefinitionTree tree;
        definitionTreeCreate(tree, "T", nullptr);
        // attempt turns the faults and warnings raised while reading into an Outcome, so the tests
        // compare messages rather than crash.
        Outcome outcome = attempt([&] {
            tableToDefinitionTree(L, -1, tree, -1);
            // The appearance travels through the walk as an untyped target, and the callback casts
            // it back for each property path.
            walkDefinitionTree(tree, &appearance, [](void* target, PropertyPath& path) {
                readTextAppearance(*static_cast<TextAppearance*>(target), path, 0);
            });
        });
        // Both the tree and the Lua stack are cleared whatever the outcome, so the next readBlock
        // starts from an empty stack.
        definitionTreeDestroy(tree);
        lua_settop(L, 0);
        return outcome;
    }
};

TEST_F(TextAppearanceTest, ReadsEveryKey) {
    TextAppearance a;
    ASSERT_EQ(readBlock(a, "{FONT = 'T8', ALIGNMENT = 'CENTER', POSITION = '(2 PIXELS,3 PIXELS)', "
                           "LINE_HEIGHT = '10', CURSOR = {TYPE = 'BLOCK', COLOR = 'RED', "
                           "BLINK = '30 20'}, MARGIN = '4 PIXELS', WRAP = 'WORDS', "
                           "REGIONS = {HI = {RANGE = '[1,3)', FONT = 'B12', OFFSET = '(1,-1)', "
                           "INACTIVE_BG_COLOR = 'BLUE'}}, PLACEHOLDER_COLOR = '(1,2,3)', "
                           "ACTIVE_COLOR = 'GREEN', INACTIVE_COLOR = '(4,5,6,7)'}"),
              ok());
    EXPECT_EQ(a.font, "T8");
    EXPECT_EQ(a.alignment, ALIGN_CENTER);
    EXPECT_FALSE(a.positionIsDefault);
    EXPECT_EQ(a.position.x.pixels, 2);
    EXPECT_EQ(a.position.y.pixels, 3);
    EXPECT_EQ(a.lineHeight, 10);
    EXPECT_EQ(a.cursor.type, CURSOR_BLOCK);
    // RED reads as a full red channel. BLINK '30 20' fills the x and y of the blink pair in that
    // order.
    EXPECT_EQ(a.cursor.color.color.r, 255);
    EXPECT_EQ(a.cursor.blink.x, 30);
    EXPECT_EQ(a.cursor.blink.y, 20);
    EXPECT_EQ(a.margin.pixels, 4);
    EXPECT_EQ(a.wrap, WRAP_WORDS);
    TextRegionEntry* hi = findRegion(a.regions, "HI");
    ASSERT_NE(hi, nullptr);
    EXPECT_EQ(hi->region.range.x, 1);
    EXPECT_EQ(hi->region.range.y, 3);
    EXPECT_EQ(hi->region.font, "B12");
    EXPECT_EQ(hi->region.offset.y, -1);
    EXPECT_TRUE(hi->region.inactiveBackground.present);
    EXPECT_EQ(a.placeholderColor.color.b, 3);
    EXPECT_EQ(a.colors.active.color.g, 255);
    EXPECT_EQ(a.colors.inactive.color.a, 7);
    // Values read from a block carry explicit priority, which is what inheritance later refuses to
    // override.
    EXPECT_EQ(a.alignmentPriority, PRIORITY_EXPLICIT);
    EXPECT_EQ(a.colors.inactive.priority, PRIORITY_EXPLICIT);
}

TEST_F(TextAppearanceTest, DefaultPositionFollowsTheMargin) {
    TextAppearance a;
    ASSERT_EQ(readBlock(a, "{MARGIN = '5 PIXELS'}"), ok());
    // Without POSITION, the position is the margin on both axes and stays marked as the default.
    EXPECT_TRUE(a.positionIsDefault);
    EXPECT_EQ(a.position.x.pixels, 5);
    EXPECT_EQ(a.position.y.pixels, 5);
    EXPECT_EQ(a.position.y.axis, AXIS_VERTICAL);
}

// Each bad value, unknown name or bad range is a recoverable fault with its own message. A region
// range must start above 0 and be non-empty.
TEST_F(TextAppearanceTest, Faults) {
    struct {
        const char* block;
        Outcome expected;
    } const cases[] = {
        {"{ALIGNMENT = 'MIDDLE'}", recoverable("Failed to interpret MIDDLE")},
        {"{WRAP = 'ALL'}", recoverable("Failed to interpret ALL")},
        {"{LINE_HEIGHT = '0'}", recoverable("Line height not positive")},
        {"{LINE_HEIGHT = 'x'}", recoverable("Failed to interpret x as an integer")},
        {"{CURSOR = {TYPE = 'BAR'}}", recoverable("Failed to interpret BAR")},
        {"{CURSOR = {SHAPE = 'BLOCK'}}", recoverable("Failed to interpret SHAPE")},
        {"{CURSOR = {BLINK = '0 0'}}",
         recoverable("Cursor blink spec must contain at least one positive integer")},
        {"{CURSOR = {BLINK = '3 -1'}}",
         recoverable("Cursor blink cannot contain negative integers")},
        {"{REGIONS = {R = {RANGE = '[0,2)'}}}", recoverable("Invalid region range")},
        {"{REGIONS = {R = {RANGE = '[2,2)'}}}", recoverable("Invalid region range")},
        {"{REGIONS = {R = {COLOUR = 'RED'}}}",
         recoverable("Failed to interpret COLOUR as Color name")},
        {"{BOLD = 'YES'}", recoverable("Failed to interpret BOLD")},
    };
    // A fresh appearance for each case, so one case's values cannot affect the next.
    for (const auto& c : cases) {
        TextAppearance a;
        EXPECT_EQ(readBlock(a, c.block), c.expected) << c.block;
    }
}

TEST_F(TextAppearanceTest, SecondValuesAreOverwrites) {
    const char* blocks[] = {"{FONT = 'T8'}",
                            "{ALIGNMENT = 'LEFT'}",
                            "{LINE_HEIGHT = '3'}",
                            "{WRAP = 'NONE'}",
                            "{CURSOR = {TYPE = 'BLOCK'}}",
                            "{CURSOR = {BLINK = '1 1'}}",
                            "{REGIONS = {R = {RANGE = '[1,2)'}}}",
                            "{ACTIVE_COLOR = 'RED'}",
                            "{MARGIN = '1 PIXELS'}"};
    for (const char* block : blocks) {
        TextAppearance a;
        ASSERT_EQ(readBlock(a, block), ok()) << block;
        // Reading the same block into the same appearance again warns for each key.
        EXPECT_EQ(readBlock(a, block), warning("Overwriting existing value")) << block;
    }
}

// Inheritance fills only the values that are unset or were inherited earlier, marking them
// inherited. Explicit values stay as they are.
TEST_F(TextAppearanceTest, InheritsWhereUnsetOrInherited) {
    TextAppearance above;
    ASSERT_EQ(readBlock(above, "{FONT = 'T8', ALIGNMENT = 'RIGHT', WRAP = 'WORDS', "
                               "POSITION = '(1 PIXELS,1 PIXELS)', CURSOR = {TYPE = 'BLOCK'}, "
                               "REGIONS = {A = {RANGE = '[1,2)'}, B = {RANGE = '[2,3)'}}}"),
              ok());
    TextAppearance own;
    ASSERT_EQ(readBlock(own, "{ALIGNMENT = 'CENTER', REGIONS = {A = {RANGE = '[5,6)'}}}"), ok());
    int calls = 0;
    // owner and onChange let the test count notifications. A single inherit call gives exactly
    // one.
    own.owner = &calls;
    own.onChange = [](TextAppearance&, void* owner) { ++*static_cast<int*>(owner); };
    inheritTextAppearance(own, above);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(own.font, "T8");
    EXPECT_EQ(own.fontPriority, PRIORITY_INHERITED);
    EXPECT_EQ(own.alignment, ALIGN_CENTER);
    EXPECT_EQ(own.alignmentPriority, PRIORITY_EXPLICIT);
    EXPECT_EQ(own.wrap, WRAP_WORDS);
    EXPECT_FALSE(own.positionIsDefault);
    EXPECT_EQ(own.positionPriority, PRIORITY_INHERITED);
    EXPECT_EQ(own.cursor.type, CURSOR_BLOCK);
    EXPECT_EQ(own.cursor.typePriority, PRIORITY_INHERITED);
    // The own region A keeps its own range rather than the one above.
    EXPECT_EQ(findRegion(own.regions, "A")->region.range.x, 5);
    ASSERT_NE(findRegion(own.regions, "B"), nullptr);
    // Values taken before are taken again; the region taken before is refreshed.
    above.wrap = WRAP_LINES;
    findRegion(above.regions, "B")->region.range = IntPair{3, 4};
    // A second inherit takes the changed values again, because they are marked inherited.
    inheritTextAppearance(own, above);
    EXPECT_EQ(own.wrap, WRAP_LINES);
    EXPECT_EQ(findRegion(own.regions, "B")->region.range.x, 3);
    EXPECT_EQ(findRegion(own.regions, "A")->region.range.x, 5);
    // Regions stay in start order.
    EXPECT_EQ(own.regions.entries.front()->name, "B");
}

// Copying keeps values and deep-copies the regions, but drops the change hook and the cached
// handle.
TEST_F(TextAppearanceTest, CopiesKeepValuesButNotHandlesOrHook) {
    TextAppearance a;
    ASSERT_EQ(readBlock(a, "{FONT = 'T8', REGIONS = {R = {RANGE = '[1,2)'}}}"), ok());
    a.onChange = [](TextAppearance&, void*) {};
    a.handle.ref = CachedElement::adopt(12);
    TextAppearance copy = a;
    EXPECT_EQ(copy.font, "T8");
    EXPECT_EQ(copy.onChange, nullptr);
    EXPECT_TRUE(copy.handle.ref.empty());
    ASSERT_EQ(copy.regions.entries.size(), 1u);
    // The copy's region entry is a separate object, not shared with the original.
    EXPECT_NE(copy.regions.entries[0].get(), a.regions.entries[0].get());
    a.handle.ref.release();
}

} // namespace
} // namespace qm::test
