// Editing a text: insert and delete at the cursor, cursor positions and moves, and the
// regions that follow the edits.
#include "text/editable_text.h"

#include <cstring>

#include "text/text_font.h"

#include "gfx/window.h"
#include "text/text_fixture.h"

namespace qm::test {
namespace {

using EditableTextTest = TextTest;

// An insert of bytes, or a deletion of count glyphs, at a cursor placed before glyph index
// cursor of a text laid out first.
struct Edit {
    int32_t cursor = 0;
    const char* insert = nullptr; // or null to delete
    int32_t count = 0;
    bool forward = false;
};

void applyEdit(OwnedText& text, const Edit& edit) {
    layoutText(text.layout);
    setCursorGlyph(text.buffer, edit.cursor);
    if (edit.insert) {
        textInsert(text.buffer, edit.insert, std::strlen(edit.insert));
    } else {
        textDelete(text.buffer, edit.count, edit.forward);
    }
}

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
    textInsert(text->buffer, "\xC3\xA9", 2);
    EXPECT_EQ(text->buffer.text, "ab\xC3\xA9");
    EXPECT_EQ(cursorGlyph(text->buffer), 3);
    EXPECT_EQ(textGlyphCount(text->buffer), 3);
}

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
    text->buffer.handle.ref = CachedElement::adopt(5);
    EditableText copy = text->buffer;
    EXPECT_EQ(copy.text, "abc");
    EXPECT_EQ(copy.placeholder, "p");
    EXPECT_TRUE(copy.readOnly);
    EXPECT_EQ(copy.cursor, text->buffer.cursor);
    EXPECT_EQ(copy.layout, nullptr);
    EXPECT_TRUE(copy.handle.ref.empty());
    EXPECT_EQ(copy.edit.kind, EDIT_REPLACE);
    text->buffer.handle.ref.release();
}

TEST_F(EditableTextTest, CursorIndexReadsAndWrites) {
    auto text = makeText("abc", 100);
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
        applyEdit(*text, Edit{c.cursor, c.insert, c.count, c.forward});
        layoutText(text->layout);
        TextRegionEntry* after = findRegion(text->appearance.regions, "R");
        ASSERT_EQ(after != nullptr, c.kept) << c.name;
        if (!after) continue;
        EXPECT_EQ(after->region.range.x, c.start) << c.name;
        EXPECT_EQ(after->region.range.y, c.end) << c.name;
        EXPECT_TRUE(after->region.changed || (c.start == 2 && c.end == 4)) << c.name;
    }
}

// Changes that make the next layout a full one.
void changeAlignment(OwnedText& t) {
    t.appearance.alignment = ALIGN_RIGHT;
    noteTextAppearanceChanged(t.appearance);
}
void writeRegionOverThird(OwnedText& t) {
    TextRegionEntry& entry = findOrAddRegion(t.appearance.regions, "S");
    entry.region.range = IntPair{3, 4};
    entry.region.active = kBlueColor;
    sortRegions(t.appearance.regions);
    noteTextAppearanceChanged(t.appearance);
}
void changePlaceholder(OwnedText& t) {
    setPlaceholder(t.buffer, "zz");
}
void changeWindow(OwnedText&) {
    ++graphicsState().generation;
}

// An edit and, before the next layout, a change that makes that layout a full one. Region
// R (font B12, green) and S (the text's font, blue) hold the ranges given; the text is red.
// Expected: per glyph of the result, 'R' or 'S' for the region it shows in, '.' for none,
// worked out by moving the ranges with the edit and then applying the change.
TEST_F(EditableTextTest, RegionsFollowEditsWhenAChangeMakesTheLayoutFull) {
    struct Case {
        const char* name;
        const char* text;
        const char* placeholder;
        IntPair r, s; // ranges before the edit; (0, 0) for no region
        Edit edit;
        void (*change)(OwnedText& text);
        const char* expected;
    } const cases[] = {
        // x goes before a: R [2,4) moves to [3,5), over b and c.
        {"insert, then the alignment changes",
         "abcd",
         "",
         {2, 4},
         {},
         {0, "x"},
         changeAlignment,
         "..RR."},
        // a goes: R [2,4) moves back to [1,3); S is written afterwards over d, as written.
        {"delete, then a region is written",
         "abcd",
         "",
         {2, 4},
         {},
         {0, nullptr, 1, true},
         writeRegionOverThird,
         "RRS"},
        // Two glyphs typed into the empty text at position 1: R [1,2) grows to [1,4), S
        // [2,3) moves to [4,5), past the text.
        {"insert over a shown placeholder, then the placeholder changes",
         "",
         "pq",
         {1, 2},
         {2, 3},
         {0, "ab"},
         changePlaceholder,
         "RR"},
        // c goes (backward from before d): R [2,4) keeps only b, [2,3).
        {"delete, then the window changes",
         "abcd",
         "",
         {2, 4},
         {},
         {3, nullptr, 1, false},
         changeWindow,
         ".R."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto text = makeText(c.text, 200);
        setPlaceholder(text->buffer, c.placeholder);
        text->appearance.colors.active.color = kRedColor;
        auto addRegion = [&](const char* name, IntPair range, const char* font, Color color) {
            if (range.x == 0) return;
            TextRegionEntry& entry = findOrAddRegion(text->appearance.regions, name);
            entry.region.range = range;
            entry.region.font = font;
            entry.region.active = color;
        };
        addRegion("R", c.r, "B12", kGreenColor);
        addRegion("S", c.s, "", kBlueColor);
        sortRegions(text->appearance.regions);
        applyEdit(*text, c.edit);
        c.change(*text);
        layoutText(text->layout);
        EXPECT_TRUE(text->layout.lastWasFull);
        const auto& glyphs = text->layout.glyphs;
        ASSERT_EQ(glyphs.size(), std::strlen(c.expected));
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            char want = c.expected[i];
            const Color color = want == 'R' ? kGreenColor : want == 'S' ? kBlueColor : kRedColor;
            const Color shown = glyphs[i].region && glyphs[i].region->active.present
                                    ? glyphs[i].region->active
                                    : text->appearance.colors.active.color;
            EXPECT_EQ(glyphs[i].font, &findFont(want == 'R' ? "B12" : "T8")) << "glyph " << i;
            EXPECT_TRUE(shown.r == color.r && shown.g == color.g && shown.b == color.b)
                << "glyph " << i;
        }
    }
}

TEST_F(EditableTextTest, GlyphsTakeTheirRegions) {
    auto text = makeText("abcd", 100);
    TextRegionEntry& entry = findOrAddRegion(text->appearance.regions, "R");
    entry.region.range = IntPair{2, 4};
    TextRegionEntry& inner = findOrAddRegion(text->appearance.regions, "S");
    inner.region.range = IntPair{3, 5};
    sortRegions(text->appearance.regions);
    layoutText(text->layout);
    const auto& glyphs = text->layout.glyphs;
    EXPECT_EQ(glyphs[0].region, nullptr);
    EXPECT_EQ(glyphs[1].region, &entry.region);
    // Of the regions over c, the one starting last wins.
    EXPECT_EQ(glyphs[2].region, &inner.region);
    EXPECT_EQ(glyphs[3].region, &inner.region);
}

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
