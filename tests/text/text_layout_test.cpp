// Laying texts out: tab stops, line breaks and heights, wrapping, alignment, glyph cutting.
#include "text/text_layout.h"

#include <string>
#include <vector>

#include "defs/defs_fixture.h"
#include "support/fatal.h"
#include "text/text_fixture.h"
#include "text/text_font.h"

namespace qm::test {
namespace {

// Position of one placed glyph in game pixels.
struct Place {
    int32_t x, y;
};

class TextLayoutTest : public TextTest {
  protected:
    // Blanks, tabs and newlines are glyphs too, so "ab\nb" gives four places.
    std::vector<Place> places(OwnedText& text) {
        layoutText(text.layout);
        std::vector<Place> out;
        for (const PlacedGlyph& g : text.layout.glyphs)
            out.push_back(Place{g.x, g.y});
        return out;
    }
};

// Expected places follow from the rules: a tab advances to the next multiple of 8 default
// widths (64) from the line's start; lines are as high as their highest glyph.
TEST_F(TextLayoutTest, PlacesGlyphsByTheRules) {
    struct Case {
        const char* name;
        const char* text;
        // Wrap examples from the cases: in 48 pixels the space of "a aaaaa" ends at 16, left of
        // 32, two thirds of 48, so WORDS falls back to breaking at the overflowing glyph.
        int32_t wrap, alignment, width;
        // Alignment examples: "mmm" is 30 wide, so CENTER in 45 starts at 15 / 2 = 7 and RIGHT at
        // 15; "WWW" is 48 wide, so CENTER gives -3 / 2 = -1.
        std::vector<Place> expected;
    } const cases[] = {
        {"tab after two glyphs",
         "ab\tc",
         WRAP_NONE,
         ALIGN_LEFT,
         200,
         {{0, 0}, {8, 0}, {16, 0}, {64, 0}}},
        {"tab first on a line", "\tc", WRAP_NONE, ALIGN_UNSET, 200, {{0, 0}, {64, 0}}},
        {"tab first on the second line",
         "a\n\tc",
         WRAP_NONE,
         ALIGN_LEFT,
         200,
         {{0, 0}, {8, 0}, {0, 8}, {64, 8}}},
        {"WORDS breaks after the space",
         "aaaa bbbb",
         WRAP_WORDS,
         ALIGN_LEFT,
         48,
         {{0, 0}, {8, 0}, {16, 0}, {24, 0}, {32, 0}, {0, 8}, {8, 8}, {16, 8}, {24, 8}}},
        {"WORDS falls back to LINES in a long word",
         "aaaaaaaa",
         WRAP_WORDS,
         ALIGN_LEFT,
         48,
         {{0, 0}, {8, 0}, {16, 0}, {24, 0}, {32, 0}, {40, 0}, {0, 8}, {8, 8}}},
        {"WORDS keeps an overflowing space on its line",
         "aaaaaa b",
         WRAP_WORDS,
         ALIGN_LEFT,
         48,
         {{0, 0}, {8, 0}, {16, 0}, {24, 0}, {32, 0}, {40, 0}, {48, 0}, {0, 8}}},
        {"WORDS gives up left of two thirds",
         "a aaaaa",
         WRAP_WORDS,
         ALIGN_LEFT,
         48,
         {{0, 0}, {8, 0}, {16, 0}, {24, 0}, {32, 0}, {40, 0}, {0, 8}}},
        {"LINES breaks before the overflowing glyph",
         "aaaa bbbb",
         WRAP_LINES,
         ALIGN_LEFT,
         48,
         {{0, 0}, {8, 0}, {16, 0}, {24, 0}, {32, 0}, {40, 0}, {0, 8}, {8, 8}, {16, 8}}},
        {"NONE never wraps",
         "aaaaaaaaaa",
         WRAP_NONE,
         ALIGN_LEFT,
         48,
         {{0, 0}, {8, 0}, {16, 0}, {24, 0}, {32, 0}, {40, 0}, {48, 0}, {56, 0}, {64, 0}, {72, 0}}},
        {"NONE breaks at newlines",
         "ab\nb",
         WRAP_NONE,
         ALIGN_LEFT,
         8,
         {{0, 0}, {8, 0}, {16, 0}, {0, 8}}},
        {"CENTER a 30 pixel line in 45",
         "mmm",
         WRAP_NONE,
         ALIGN_CENTER,
         45,
         {{7, 0}, {17, 0}, {27, 0}}},
        {"RIGHT a 30 pixel line in 45",
         "mmm",
         WRAP_NONE,
         ALIGN_RIGHT,
         45,
         {{15, 0}, {25, 0}, {35, 0}}},
        {"CENTER a line wider than the box",
         "WWW",
         WRAP_NONE,
         ALIGN_CENTER,
         45,
         {{-1, 0}, {15, 0}, {31, 0}}},
        {"a tall glyph raises its line",
         "at\na",
         WRAP_NONE,
         ALIGN_LEFT,
         100,
         {{0, 0}, {8, 0}, {16, 0}, {0, 12}}},
        {"two-byte glyph",
         "a\xC3\xA9"
         "b",
         WRAP_NONE,
         ALIGN_LEFT,
         100,
         {{0, 0}, {8, 0}, {16, 0}}},
        {"unmatched bytes", "a\xC3\xA8", WRAP_NONE, ALIGN_LEFT, 100, {{0, 0}, {8, 0}, {16, 0}}},
        {"wrapped line aligned right",
         "aa a",
         WRAP_WORDS,
         ALIGN_RIGHT,
         24,
         {{0, 0}, {8, 0}, {16, 0}, {16, 8}}},
    };
    // Each case gets a new text, so no layout state carries over between cases.
    for (const Case& c : cases) {
        auto text = makeText(c.text, c.width);
        text->appearance.wrap = c.wrap;
        text->appearance.alignment = c.alignment;
        std::vector<Place> got = places(*text);
        // Sizes are asserted first so the loop never reads past either vector.
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].x, c.expected[i].x) << c.name << " glyph " << i;
            EXPECT_EQ(got[i].y, c.expected[i].y) << c.name << " glyph " << i;
        }
    }
}

TEST_F(TextLayoutTest, TabAdvancesToTheNextStop) {
    auto text = makeText("ab\tc", 200);
    layoutText(text->layout);
    // The tab sits at x 16, so reaching the stop at 64 takes 48; first on a line it takes the full
    // 64.
    EXPECT_EQ(text->layout.glyphs[2].advance, 48);
    auto first = makeText("\t", 200);
    layoutText(first->layout);
    EXPECT_EQ(first->layout.glyphs[0].advance, 64);
}

TEST_F(TextLayoutTest, CutsOneToFourByteKeys) {
    // Five glyphs at byte offsets 0, 1, 3, 4 and 5: the two-byte key is cut as one glyph, q has no
    // picture in T8, and the last two bytes match no key.
    auto text = makeText("a\xC3\xA9q\xC3\xA8", 200);
    layoutText(text->layout);
    const auto& glyphs = text->layout.glyphs;
    ASSERT_EQ(glyphs.size(), 5u);
    EXPECT_EQ(glyphs[0].glyph, glyphIndex("T8", "a"));
    EXPECT_EQ(glyphs[1].glyph, glyphIndex("T8", "\xC3\xA9"));
    EXPECT_EQ(glyphs[1].byteOffset, 1);
    // q and the two bytes of an undefined character: glyph 0 once per byte.
    for (std::size_t i = 2; i < 5; ++i) {
        // An unmatched byte becomes its own unknown glyph rather than being skipped or merged.
        EXPECT_EQ(glyphs[i].glyph, GLYPH_INDEX_UNKNOWN) << i;
        EXPECT_EQ(glyphs[i].byteOffset, static_cast<int32_t>(i + 1)) << i;
    }
}

TEST_F(TextLayoutTest, LineHeightIsAMinimum) {
    // Line heights 10, 10, 12, 10: the minimum raises the 8-pixel lines, while t at 12 keeps its
    // height, so lines start at 0, 10, 20 and 32 and the total is 42.
    auto text = makeText("a\na\nt\na", 100);
    text->appearance.lineHeight = 10;
    layoutText(text->layout);
    const auto& lines = text->layout.lines;
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].y, 10);
    EXPECT_EQ(lines[2].y, 20);
    EXPECT_EQ(lines[3].y, 32);
    EXPECT_EQ(textHeight(text->layout), 42);
}

TEST_F(TextLayoutTest, WidthAndHeightMeasureTheLaidOutText) {
    auto text = makeText("aaa\nW", 100);
    // 24 is the width of "aaa"; the newline's 8 pixels are not counted, or the width would be 32.
    EXPECT_EQ(textWidth(text->layout), 24);
    EXPECT_EQ(textHeight(text->layout), 16);
    // A trailing newline closes the last line without opening a measured one.
    auto trailing = makeText("a\n", 100);
    // 8 rather than 16, since no line follows the newline.
    EXPECT_EQ(textHeight(trailing->layout), 8);
}

TEST_F(TextLayoutTest, MarginNarrowsTheAvailableWidth) {
    // 64 - 2 x 8 leaves 48: the WORDS case breaks as in a 48-pixel box.
    auto text = makeText("aaaa bbbb", 64);
    text->appearance.wrap = WRAP_WORDS;
    text->appearance.margin = pixelLength(8, AXIS_HORIZONTAL);
    layoutText(text->layout);
    // 64 minus a margin of 8 on each side gives 48.
    EXPECT_EQ(text->layout.availableWidth, 48);
    EXPECT_EQ(text->layout.lines.size(), 2u);
    // The second line starts at glyph 5, the first b, just after the space.
    EXPECT_EQ(text->layout.lines[1].first, 5);
}

TEST_F(TextLayoutTest, ShowsThePlaceholderWhileEmpty) {
    auto text = makeText("", 100);
    setPlaceholder(text->buffer, "ab");
    layoutText(text->layout);
    EXPECT_TRUE(text->layout.showsPlaceholder);
    EXPECT_EQ(text->layout.glyphs.size(), 2u);
    // The glyph count is of the buffer's own text, not of the placeholder shown in its place.
    EXPECT_EQ(textGlyphCount(text->buffer), 0);
    textInsert(text->buffer, "x", 1);
    layoutText(text->layout);
    EXPECT_FALSE(text->layout.showsPlaceholder);
    EXPECT_EQ(text->layout.glyphs.size(), 1u);
}

TEST_F(TextLayoutTest, NothingChangedLaysNothingOut) {
    auto text = makeText("abc", 100);
    layoutText(text->layout);
    // A value no layout writes: if it survives the second call, that call placed no glyph.
    text->layout.lastPlaced = -7;
    layoutText(text->layout);
    EXPECT_EQ(text->layout.lastPlaced, -7);
}

// Typing into the middle of a long wrapped text places only the glyphs of the lines the
// edit reached, and cuts only the typed glyph.
TEST_F(TextLayoutTest, TypingReplacesOnlyTheTouchedLines) {
    std::string long_text;
    // 40 copies of 15 bytes give 600 glyphs, so placing fewer than 60 shows that most lines were
    // left alone.
    for (int line = 0; line < 40; ++line)
        long_text += "aaaa bbbb aaaa ";
    auto text = makeText(long_text.c_str(), 120);
    text->appearance.wrap = WRAP_WORDS;
    layoutText(text->layout);
    int32_t n = static_cast<int32_t>(text->layout.glyphs.size());
    // Half-way into the text, far from both ends, so a full relayout would have to place hundreds
    // of glyphs.
    setCursorGlyph(text->buffer, n / 2);
    textInsert(text->buffer, "x", 1);
    layoutText(text->layout);
    EXPECT_FALSE(text->layout.lastWasFull);
    // Only the typed x is cut again; the glyphs of the other lines are kept.
    EXPECT_EQ(text->layout.lastCut, 1);
    EXPECT_LT(text->layout.lastPlaced, 60);
}

TEST_F(TextLayoutTest, FontFaults) {
    auto unnamed = makeText("a", 100, 64, "");
    // captureFatal returns the report if one is raised; value_or("") makes a call with no report
    // compare as empty and fail.
    EXPECT_EQ(reportMessage(captureFatal([&] { layoutText(unnamed->layout); }).value_or("")),
              "No font name provided for text rendering operation\n");
    auto unknown = makeText("a", 100, 64, "NOPE");
    // The unknown name is quoted in the report, so the expected text includes the quotes.
    EXPECT_EQ(reportMessage(captureFatal([&] { layoutText(unknown->layout); }).value_or("")),
              "Failed to find font with name \"NOPE\"\n");
}

} // namespace
} // namespace qm::test
