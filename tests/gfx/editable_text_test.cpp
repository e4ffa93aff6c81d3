// Editing a text: insert and delete at the cursor, cursor positions and moves, and the
// regions that follow the edits.
#include "gfx/editable_text.h"

#include <cstring>

#include "gfx/text_font.h"

#include "gfx/text_fixture.h"

namespace qm::test {
namespace {

using EditableTextTest = TextTest;

// Glyph 2 sits between b and c. The length passed is the inserted byte count. The cursor moves
// past the inserted text, so it stays before c. The index is one more than the glyph, giving 5.
TEST_F(EditableTextTest, InsertGoesBeforeTheCursorAndKeepsIt) {
    auto text = makeText("abc", 100);
    setCursorGlyph(text->buffer, 2);
    textInsert(text->buffer, "xy", 2);
    EXPECT_EQ(text->buffer.text, "abxyc");
    EXPECT_EQ(cursorGlyph(text->buffer), 4);
    EXPECT_EQ(cursorIndex(text->buffer), 5);
}

TEST_F(EditableTextTest, InsertAppendsAtTheEnd) {
    auto text = makeText("ab", 100);
    // A new text's cursor is at its end. The two-byte é is one glyph, so the count is 3 while the
    // text holds four bytes.
    textInsert(text->buffer, "\xC3\xA9", 2);
    EXPECT_EQ(text->buffer.text, "ab\xC3\xA9");
    EXPECT_EQ(cursorGlyph(text->buffer), 3);
    EXPECT_EQ(textGlyphCount(text->buffer), 3);
}

// count glyphs go after the cursor when forward and before it otherwise. A count past either end
// stops there, and a forward delete at the end does nothing. Backwards, the cursor moves to where
// the deletion began: "abcd" at 3, back 2, removes b and c, leaving "ad" with the cursor at 1.
TEST_F(EditableTextTest, DeleteRemovesGlyphsNotBytes) {
    struct Case {
        const char* text;
        int32_t cursor, count;
        bool forward;
        const char* after;
        int32_t cursorAfter;
    } const cases[] = {
        {"abcd", 1, 2, true, "ad", 1},
        {"abcd", 3, 2, false, "ad", 1},
        {"abcd", 2, 5, true, "ab", 2},
        {"abcd", 1, 5, false, "bcd", 0},
        {"abcd", 4, 1, true, "abcd", 4},
        {"a\xC3\xA9"
         "b",
         1, 1, true, "ab", 1},
        {"a\xC3\xA9"
         "b",
         2, 1, false, "ab", 1},
    };
    for (const Case& c : cases) {
        auto text = makeText(c.text, 100);
        setCursorGlyph(text->buffer, c.cursor);
        textDelete(text->buffer, c.count, c.forward);
        EXPECT_EQ(text->buffer.text, c.after) << c.text << " " << c.cursor;
        EXPECT_EQ(cursorGlyph(text->buffer), c.cursorAfter) << c.text << " " << c.cursor;
    }
}

TEST_F(EditableTextTest, CopiesTakeTheTextWithoutTheLayout) {
    auto text = makeText("abc", 100);
    setPlaceholder(text->buffer, "p");
    text->buffer.readOnly = true;
    setCursorGlyph(text->buffer, 1);
    text->buffer.handle.ref = 5;
    // A copy keeps the text, placeholder, read-only flag and cursor. It has no layout, handle ref
    // -2 and edit kind EDIT_REPLACE.
    EditableText copy = text->buffer;
    EXPECT_EQ(copy.text, "abc");
    EXPECT_EQ(copy.placeholder, "p");
    EXPECT_TRUE(copy.readOnly);
    EXPECT_EQ(copy.cursor, text->buffer.cursor);
    EXPECT_EQ(copy.layout, nullptr);
    EXPECT_EQ(copy.handle.ref, -2);
    EXPECT_EQ(copy.edit.kind, EDIT_REPLACE);
    // Undoes the 5 set above, putting the original's ref at the -2 the copy took, before the text
    // is torn down.
    text->buffer.handle.ref = -2;
}

TEST_F(EditableTextTest, CursorIndexReadsAndWrites) {
    auto text = makeText("abc", 100);
    // At the end of "abc" (glyph 3) the index reads 4.
    EXPECT_EQ(cursorIndex(text->buffer), 4);
    struct {
        int32_t written, glyph;
    } const cases[] = {{1, 0}, {0, 3}, {-1, 3}, {-2, 2}, {10, 3}, {-10, 0}, {2, 1}};
    for (const auto& c : cases) {
        setCursorIndex(text->buffer, c.written);
        EXPECT_EQ(cursorGlyph(text->buffer), c.glyph) << c.written;
    }
    auto empty = makeText("", 100);
    setCursorIndex(empty->buffer, 5);
    // In an empty text, 5 stops at glyph 0, which reads back as index 1.
    EXPECT_EQ(cursorIndex(empty->buffer), 1);
}

TEST_F(EditableTextTest, CursorMovesAlongVisualLines) {
    // Lines: "aaaa " (0-4), "bbbb" wrapped (5-8), then after a newline "ab" (10-11).
    auto text = makeText("aaaa bbbb\nab", 48);
    text->appearance.wrap = WRAP_WORDS;
    struct {
        int32_t from, direction, to;
    } const cases[] = {
        {0, CURSOR_LEFT, 0},   {0, CURSOR_RIGHT, 1}, {12, CURSOR_RIGHT, 12}, {7, CURSOR_UP, 2},
        {2, CURSOR_UP, 2},     {3, CURSOR_DOWN, 8},  {7, CURSOR_DOWN, 11},   {11, CURSOR_DOWN, 12},
        {10, CURSOR_DOWN, 12}, {12, CURSOR_UP, 7},
    };
    for (const auto& c : cases) {
        setCursorGlyph(text->buffer, c.from);
        moveCursor(text->buffer, c.direction);
        EXPECT_EQ(cursorGlyph(text->buffer), c.to) << c.from << " " << c.direction;
    }
}

// R covers b and c: start 2 and end 4, counted from 1 with the end excluded. Layout runs before
// the edit and again after it, so the region is read as it stands after the edit.
TEST_F(EditableTextTest, RegionsFollowEdits) {
    struct Case {
        const char* name;
        int32_t cursor;
        const char* insert; // or null to delete
        int32_t count;
        bool forward;
        bool kept;
        int32_t start, end;
    } const cases[] = {
        {"insert before a moves it", 0, "x", 0, false, true, 3, 5},
        {"insert after b grows it", 2, "x", 0, false, true, 2, 5},
        {"insert after its end leaves it", 3, "x", 0, false, true, 2, 4},
        {"insert two glyphs before it", 0, "x\xC3\xA9", 0, false, true, 4, 6},
        {"deleting b and c removes it", 1, nullptr, 2, true, false, 0, 0},
        {"deleting a moves it back", 0, nullptr, 1, true, true, 1, 3},
        {"deleting b keeps c", 1, nullptr, 1, true, true, 2, 3},
        {"deleting c and d trims its end", 2, nullptr, 2, true, true, 2, 3},
        {"deleting a and b keeps c where the deletion began", 0, nullptr, 2, true, true, 1, 2},
    };
    for (const Case& c : cases) {
        auto text = makeText("abcd", 100);
        TextRegionEntry& entry = findOrAddRegion(text->appearance.regions, "R");
        entry.region.range = IntPair{2, 4};
        layoutText(text->layout);
        setCursorGlyph(text->buffer, c.cursor);
        if (c.insert) {
            textInsert(text->buffer, c.insert, std::strlen(c.insert));
        } else {
            textDelete(text->buffer, c.count, c.forward);
        }
        layoutText(text->layout);
        TextRegionEntry* after = findRegion(text->appearance.regions, "R");
        ASSERT_EQ(after != nullptr, c.kept) << c.name;
        if (!after) continue;
        EXPECT_EQ(after->region.range.x, c.start) << c.name;
        EXPECT_EQ(after->region.range.y, c.end) << c.name;
        // changed must be set whenever the range ends up other than 2..4.
        EXPECT_TRUE(after->region.changed || (c.start == 2 && c.end == 4)) << c.name;
    }
}

TEST_F(EditableTextTest, GlyphsTakeTheirRegions) {
    auto text = makeText("abcd", 100);
    TextRegionEntry& entry = findOrAddRegion(text->appearance.regions, "R");
    entry.region.range = IntPair{2, 4};
    TextRegionEntry& inner = findOrAddRegion(text->appearance.regions, "S");
    inner.region.range = IntPair{3, 5};
    // With S starting at c and R covering b and c, c lies in both regions and d only in S.
    sortRegions(text->appearance.regions);
    layoutText(text->layout);
    const auto& glyphs = text->layout.glyphs;
    EXPECT_EQ(glyphs[0].region, nullptr);
    EXPECT_EQ(glyphs[1].region, &entry.region);
    // Of the regions over c, the one starting last wins.
    EXPECT_EQ(glyphs[2].region, &inner.region);
    EXPECT_EQ(glyphs[3].region, &inner.region);
}

// Glyphs 2 and 3 take the 12-pixel B12 font. The x values add up the widths before them: 8 + 12 =
// 20, then 20 + 12 = 32.
TEST_F(EditableTextTest, RegionFontsCutAndSizeTheirGlyphs) {
    auto text = makeText("abab", 100);
    TextRegionEntry& entry = findOrAddRegion(text->appearance.regions, "BIG");
    entry.region.range = IntPair{2, 4};
    entry.region.font = "B12";
    layoutText(text->layout);
    const auto& glyphs = text->layout.glyphs;
    EXPECT_EQ(glyphs[1].font, &findFont("B12"));
    // a 8, b 12, a 12, b 8; the line is as high as the big glyphs.
    EXPECT_EQ(glyphs[2].x, 20);
    EXPECT_EQ(glyphs[3].x, 32);
    EXPECT_EQ(textHeight(text->layout), 12);
}

} // namespace
} // namespace qm::test
