// Pixels of drawn texts and cursors. The box is pushed at window (30, 60); a game pixel is
// scale x scale window pixels, so the glyph at game (x, y) covers window
// (30 + x s, 60 + y s) to (30 + (x + w) s - 1, ...). Expected colors follow from the tints
// and backgrounds the rules give, over the black cleared window.
#include "text/text_draw.h"

#include "gfx/screen.h"
#include "gfx/window.h"
#include "text/text_fixture.h"

namespace qm::test {
namespace {

constexpr int kBoxX = 30, kBoxY = 60;

class TextDrawTest : public TextTest {
  protected:
    // The window pixel at the middle of the game pixel (x, y) of the box.
    uint32_t at(int x, int y) { return pixelAt(kBoxX + x * scale + 1, kBoxY + y * scale + 1); }

    void draw(OwnedText& text, bool active) {
        pushBox(text, kBoxX, kBoxY);
        drawText(text.layout, active);
        popBox(text);
    }
};

TEST_F(TextDrawTest, WrappedAndAlignedTextTakesItsColor) {
    // "aa a" in 24: "aa " on the first line, the last a right-aligned at (16, 8).
    auto text = makeText("aa a", 24);
    text->appearance.wrap = WRAP_WORDS;
    text->appearance.alignment = ALIGN_RIGHT;
    text->appearance.colors.active.color = kRedColor;
    text->appearance.colors.inactive.color = kGreenColor;
    draw(*text, true);
    EXPECT_EQ(at(0, 0), kRed);
    EXPECT_EQ(at(15, 7), kRed);
    EXPECT_EQ(at(16, 0), kBlack); // the space
    EXPECT_EQ(at(3, 9), kBlack);
    EXPECT_EQ(at(16, 8), kRed);
    EXPECT_EQ(at(23, 15), kRed);
    clear();
    draw(*text, false);
    EXPECT_EQ(at(16, 8), kGreen);
}

TEST_F(TextDrawTest, PositionMovesTheText) {
    auto text = makeText("a", 40);
    text->appearance.colors.active.color = kRedColor;
    text->appearance.margin = pixelLength(4, AXIS_HORIZONTAL);
    syncDefaultPosition(text->appearance);
    draw(*text, true);
    EXPECT_EQ(at(3, 4), kBlack);
    EXPECT_EQ(at(4, 4), kRed);
    EXPECT_EQ(at(11, 11), kRed);
    EXPECT_EQ(at(12, 11), kBlack);
}

TEST_F(TextDrawTest, RegionsColorAndMoveTheirGlyphs) {
    // "acb": c (left half drawn) in a region tinted green over blue, moved down 2.
    auto text = makeText("acb", 100);
    text->appearance.colors.active.color = kRedColor;
    TextRegionEntry& entry = findOrAddRegion(text->appearance.regions, "R");
    entry.region.range = IntPair{2, 3};
    entry.region.active = kGreenColor;
    entry.region.activeBackground = kBlueColor;
    entry.region.offset = IntPair{0, 2};
    draw(*text, true);
    EXPECT_EQ(at(0, 0), kRed);
    EXPECT_EQ(at(8, 0), kBlack); // moved down
    EXPECT_EQ(at(8, 2), kGreen);
    EXPECT_EQ(at(12, 2), kBlue); // the undrawn half shows the background
    EXPECT_EQ(at(12, 9), kBlue);
    EXPECT_EQ(at(16, 0), kRed);
    // Inactive: the region has no inactive colors, so the text's own tint and no background.
    text->appearance.colors.inactive.color = kRedColor;
    clear();
    draw(*text, false);
    EXPECT_EQ(at(8, 2), kRed);
    EXPECT_EQ(at(12, 2), kBlack);
}

TEST_F(TextDrawTest, PlaceholderTakesThePlaceholderColor) {
    auto text = makeText("", 100);
    setPlaceholder(text->buffer, "a");
    text->appearance.colors.active.color = kRedColor;
    text->appearance.placeholderColor.color = kBlueColor;
    draw(*text, true);
    EXPECT_EQ(at(0, 0), kBlue);
    textInsert(text->buffer, "b", 1);
    clear();
    draw(*text, true);
    EXPECT_EQ(at(0, 0), kRed);
}

TEST_F(TextDrawTest, BlockCursorInvertsTheGlyphUnderIt) {
    auto text = makeText("ac", 100);
    text->appearance.colors.active.color = kRedColor;
    text->appearance.cursor.type = CURSOR_BLOCK;
    text->appearance.cursor.color.color = kBlueColor;
    setCursorGlyph(text->buffer, 1);
    pushBox(*text, kBoxX, kBoxY);
    drawText(text->layout, true);
    drawTextCursor(text->layout, true, kGreenColor);
    popBox(*text);
    // c tinted with the background color over the cursor color.
    EXPECT_EQ(at(8, 0), kGreen);
    EXPECT_EQ(at(12, 0), kBlue);
    EXPECT_EQ(at(0, 0), kRed);
}

TEST_F(TextDrawTest, BlockCursorAtTheEndIsASpace) {
    auto text = makeText("a", 100);
    text->appearance.cursor.type = CURSOR_BLOCK;
    text->appearance.colors.active.color = kRedColor;
    pushBox(*text, kBoxX, kBoxY);
    drawTextCursor(text->layout, true, kGreenColor);
    popBox(*text);
    // No cursor color: the background is the text color, over the space glyph's 8 x 8.
    EXPECT_EQ(at(8, 0), kRed);
    EXPECT_EQ(at(15, 7), kRed);
    EXPECT_EQ(at(16, 0), kBlack);
    EXPECT_EQ(at(0, 0), kBlack);
}

TEST_F(TextDrawTest, CharacterCursorDrawsTheCursorGlyph) {
    auto text = makeText("ab", 100);
    text->appearance.cursor.color.color = kGreenColor;
    setCursorGlyph(text->buffer, 1);
    CursorBox box = textCursorBox(text->layout);
    EXPECT_EQ(box.mode, CURSOR_DRAW_CHARACTER);
    pushBox(*text, kBoxX, kBoxY);
    drawTextCursor(text->layout, true, kBlueColor);
    popBox(*text);
    EXPECT_EQ(at(8, 0), kGreen);
    EXPECT_EQ(at(9, 7), kGreen);
    EXPECT_EQ(at(10, 0), kBlack);
    EXPECT_EQ(at(7, 0), kBlack);
}

TEST_F(TextDrawTest, CursorWithoutAPictureIsABlock) {
    auto text = makeText("ab", 100, 64, "B12");
    EXPECT_EQ(textCursorBox(text->layout).mode, CURSOR_DRAW_BLOCK);
}

TEST_F(TextDrawTest, CursorBoxes) {
    struct Case {
        const char* name;
        const char* text;
        int32_t alignment, cursor;
        int32_t x, y, w, h;
    } const cases[] = {
        {"on a glyph", "ab", ALIGN_LEFT, 1, 8, 0, 8, 8},
        {"at the end", "ab", ALIGN_LEFT, 2, 16, 0, 8, 8},
        {"after a closing newline", "ab\n", ALIGN_LEFT, 3, 0, 8, 8, 8},
        {"on a newline", "ab\nb", ALIGN_LEFT, 2, 16, 0, 8, 8},
        {"empty text, right aligned", "", ALIGN_RIGHT, 0, 32, 0, 8, 8},
        {"empty line, centered", "a\n", ALIGN_CENTER, 2, 16, 8, 8, 8},
        {"a tall glyph", "at", ALIGN_LEFT, 1, 8, 0, 8, 12},
    };
    for (const Case& c : cases) {
        auto text = makeText(c.text, 40);
        text->appearance.cursor.type = CURSOR_BLOCK;
        text->appearance.alignment = c.alignment;
        setCursorGlyph(text->buffer, c.cursor);
        CursorBox box = textCursorBox(text->layout);
        EXPECT_EQ(box.x, c.x) << c.name;
        EXPECT_EQ(box.y, c.y) << c.name;
        EXPECT_EQ(box.width, c.w) << c.name;
        EXPECT_EQ(box.height, c.h) << c.name;
    }
}

TEST_F(TextDrawTest, BlinkCountsFramesInEachPhase) {
    struct Case {
        int32_t shown, hidden;
        int frame; // 1-based
        bool expected;
    } const cases[] = {
        {30, 30, 1, true},  {30, 30, 30, true}, {30, 30, 31, false}, {30, 30, 60, false},
        {30, 30, 61, true}, {30, 0, 31, true},  {30, 0, 200, true},  {0, 30, 1, false},
    };
    for (const Case& c : cases) {
        auto text = makeText("a", 40);
        text->appearance.cursor.blink = IntPair{c.shown, c.hidden};
        layoutText(text->layout);
        bool shown = true;
        for (int frame = 1; frame <= c.frame; ++frame)
            shown = advanceCursorBlink(text->layout);
        EXPECT_EQ(shown, c.expected) << c.shown << " " << c.hidden << " frame " << c.frame;
    }
}

TEST_F(TextDrawTest, EditsAndCursorMovesRestartTheBlink) {
    auto text = makeText("ab", 40);
    text->appearance.cursor.blink = IntPair{2, 2};
    layoutText(text->layout);
    for (int frame = 0; frame < 3; ++frame)
        advanceCursorBlink(text->layout);
    EXPECT_FALSE(text->layout.cursorShown);
    moveCursor(text->buffer, CURSOR_LEFT);
    EXPECT_TRUE(advanceCursorBlink(text->layout));
    for (int frame = 0; frame < 2; ++frame)
        advanceCursorBlink(text->layout);
    EXPECT_FALSE(text->layout.cursorShown);
    textInsert(text->buffer, "a", 1);
    layoutText(text->layout);
    EXPECT_TRUE(advanceCursorBlink(text->layout));
}

TEST_F(TextDrawTest, ScrollingKeepsTheCursorInsideTheMargin) {
    // 10 glyphs of 8 in a 40-pixel box with margin 2: the cursor at the end (x 80, 8 wide)
    // must end at 38, so the text at x 2 moves left by 2 + 80 + 8 - 38 = 52.
    auto text = makeText("aaaaaaaaaa", 40, 20);
    text->appearance.cursor.type = CURSOR_BLOCK;
    text->appearance.margin = pixelLength(2, AXIS_HORIZONTAL);
    syncDefaultPosition(text->appearance);
    scrollTextToCursor(text->layout);
    EXPECT_EQ(textOrigin(text->layout).x, 2 - 52);
    EXPECT_EQ(textOrigin(text->layout).y, 2);
    // Back to the start: the text moves right until the first glyph is at the margin.
    setCursorGlyph(text->buffer, 0);
    scrollTextToCursor(text->layout);
    EXPECT_EQ(textOrigin(text->layout).x, 2);
}

TEST_F(TextDrawTest, WrappedTextWithTheDefaultPositionScrollsOnlyDownward) {
    auto text = makeText("aaaa\naaaa\naaaa\naaaa", 40, 20);
    text->appearance.cursor.type = CURSOR_BLOCK;
    text->appearance.wrap = WRAP_WORDS;
    scrollTextToCursor(text->layout);
    // The cursor box is at (32, 24) 8 x 8: its bottom 32 must come up to 20.
    EXPECT_EQ(textOrigin(text->layout).x, 0);
    EXPECT_EQ(textOrigin(text->layout).y, -12);
}

} // namespace
} // namespace qm::test
