// The incremental layout always equals a full layout of the same text, regions and
// parameters, whatever sequence of edits, cursor moves and appearance changes led there.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "text/text_fixture.h"
#include "text/text_font.h"

namespace qm::test {
namespace {

using TextIncrementalTest = TextTest;

// The region a glyph belongs to, named by its index in the container.
int regionNumber(const TextAppearance& appearance, const TextRegion* region) {
    // Matches by address, so a glyph maps to the entry owning its region; a null or foreign
    // pointer gives -1.
    const auto& entries = appearance.regions.entries;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (&entries[i]->region == region) return static_cast<int>(i);
    return -1;
}

// Lays the same text out from scratch in a second text and compares every glyph and line.
void expectEqualsFullLayout(TextTest& test, OwnedText& text, int width, const std::string& step) {
    // Brings the incremental layout up to date, so the comparison sees the result of every change
    // made so far.
    layoutText(text.layout);
    OwnedText fresh;
    // fresh is built from copies, so its glyphs point at regions inside fresh.appearance; that is
    // why regions are compared by index below.
    fresh.appearance = text.appearance;
    fresh.bounds = text.bounds;
    fresh.bounds.stamp = 0;
    // Only the text and placeholder are copied, so the reference depends on nothing but these, the
    // appearance and the bounds.
    fresh.buffer.text = text.buffer.text;
    fresh.buffer.placeholder = text.buffer.placeholder;
    initTextLayout(fresh.layout, fresh.buffer, fresh.appearance, fresh.bounds);
    layoutText(fresh.layout);
    // A new layout must have been laid out in full, or the reference would itself be incremental.
    ASSERT_TRUE(fresh.layout.lastWasFull);
    const auto& a = text.layout.glyphs;
    const auto& b = fresh.layout.glyphs;
    // Sizes are asserted first so the loop never indexes b past its end.
    ASSERT_EQ(a.size(), b.size()) << step << " width " << width;
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(step + " glyph " + std::to_string(i));
        ASSERT_EQ(a[i].x, b[i].x);
        ASSERT_EQ(a[i].y, b[i].y);
        ASSERT_EQ(a[i].advance, b[i].advance);
        ASSERT_EQ(a[i].font, b[i].font);
        ASSERT_EQ(a[i].glyph, b[i].glyph);
        ASSERT_EQ(a[i].byteOffset, b[i].byteOffset);
        // Raw region pointers differ between the two appearances, so their container indices are
        // compared instead.
        ASSERT_EQ(regionNumber(text.appearance, a[i].region),
                  regionNumber(fresh.appearance, b[i].region));
    }
    ASSERT_EQ(text.layout.lines.size(), fresh.layout.lines.size()) << step;
    for (std::size_t i = 0; i < text.layout.lines.size(); ++i) {
        const TextLine& x = text.layout.lines[i];
        const TextLine& y = fresh.layout.lines[i];
        ASSERT_EQ(x.first, y.first) << step << " line " << i;
        ASSERT_EQ(x.end, y.end) << step << " line " << i;
        ASSERT_EQ(x.y, y.y) << step << " line " << i;
        ASSERT_EQ(x.height, y.height) << step << " line " << i;
        ASSERT_EQ(x.right, y.right) << step << " line " << i;
    }
    ASSERT_EQ(textWidth(text.layout), textWidth(fresh.layout)) << step;
    ASSERT_EQ(textHeight(text.layout), textHeight(fresh.layout)) << step;
    (void)test;
}

// Pieces typed: letters of several widths and heights, blanks, newlines, a two-byte
// character whole and in halves, and bytes no glyph matches.
const char* const kPieces[] = {"a",  "b",        "m",    "t",    "W", " ",    " ",     "\t",
                               "\n", "\xC3\xA9", "\xC3", "\xA9", "q", "ab a", "aaaa ", "\xC3\xA8"};

// One of six changes chosen by rng() % 6, the last case taking the values 5; wrap and alignment
// take any value 0 to 3.
void randomAppearanceChange(std::mt19937& rng, TextAppearance& a) {
    switch (rng() % 6) {
    case 0:
        a.wrap = static_cast<int32_t>(rng() % 4);
        break;
    case 1:
        a.alignment = static_cast<int32_t>(rng() % 4);
        break;
    case 2:
        // A third of the draws unset the line height, the rest set it to 1 to 14 pixels.
        a.lineHeight = rng() % 3 == 0 ? kUnsetInteger : static_cast<int32_t>(1 + rng() % 14);
        break;
    case 3: {
        TextRegionEntry& entry = findOrAddRegion(a.regions, rng() % 2 ? "R" : "S");
        // Starts at glyph 1 to 20 and spans 1 to 10 glyphs, e.g. start 5 and span 3 give {5, 8};
        // the range may lie past the text's end.
        int32_t start = static_cast<int32_t>(1 + rng() % 20);
        entry.region.range = IntPair{start, start + static_cast<int32_t>(1 + rng() % 10)};
        // Half the regions switch to B12, whose 12 x 12 glyphs change widths and line heights
        // inside the text.
        entry.region.font = rng() % 2 ? "B12" : "";
        sortRegions(a.regions);
        break;
    }
    case 4:
        a.regions.entries.clear();
        break;
    default:
        a.margin = pixelLength(static_cast<int32_t>(rng() % 6), AXIS_HORIZONTAL);
        break;
    }
    // Called after every kind of change, clearing regions included.
    noteTextAppearanceChanged(a);
}

TEST_F(TextIncrementalTest, RandomEditsMatchAFullLayout) {
    // Each seed gives a reproducible run, and the seed and step go into every failure message.
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        std::mt19937 rng(seed);
        // Widths run from 24 to 103 pixels, covering boxes narrower and wider than the starting
        // text.
        int width = static_cast<int>(24 + rng() % 80);
        auto text = makeText("aaaa bbbb\taa", width);
        text->appearance.wrap = static_cast<int32_t>(rng() % 4);
        text->appearance.alignment = static_cast<int32_t>(rng() % 4);
        // Half the texts get a placeholder, which appears whenever deletions empty the text.
        if (rng() % 2) setPlaceholder(text->buffer, "ab");
        for (int step = 0; step < 80; ++step) {
            std::string what = "seed " + std::to_string(seed) + " step " + std::to_string(step);
            int32_t n = textGlyphCount(text->buffer);
            // op 0 to 3 inserts, 4 to 6 deletes, 7 and 8 move the cursor and 9 changes the
            // appearance.
            uint32_t op = rng() % 10;
            if (op < 4) {
                const char* piece = kPieces[rng() % std::size(kPieces)];
                // The cursor goes to any of n + 1 places, so inserting at the very end is
                // included.
                setCursorGlyph(text->buffer, static_cast<int32_t>(rng() % (n + 1)));
                textInsert(text->buffer, piece, std::strlen(piece));
            } else if (op < 7) {
                setCursorGlyph(text->buffer, static_cast<int32_t>(rng() % (n + 1)));
                textDelete(text->buffer, static_cast<int32_t>(1 + rng() % 4), rng() % 2 == 0);
            } else if (op < 9) {
                // 1 << (0 to 3) gives the flags 1, 2, 4 or 8.
                moveCursor(text->buffer, 1 << (rng() % 4));
            } else {
                randomAppearanceChange(rng, text->appearance);
            }
            // Checked after every step, so a mismatch shows at the step that caused it.
            expectEqualsFullLayout(*this, *text, width, what);
            // A failed ASSERT inside the helper only returns from the helper, so the test ends
            // here.
            if (HasFatalFailure()) return;
        }
    }
}

// Edits of a long text without appearance changes never need a full layout.
TEST_F(TextIncrementalTest, EditsStayIncremental) {
    // 30 copies of a 9-byte piece give 270 glyphs, wrapped over many lines in a 70-pixel box.
    std::string initial;
    for (int i = 0; i < 30; ++i)
        initial += "aaa bb\tm ";
    auto text = makeText(initial.c_str(), 70);
    text->appearance.wrap = WRAP_WORDS;
    // The first layout is full; only the later ones are expected to be incremental.
    layoutText(text->layout);
    std::mt19937 rng(7);
    for (int step = 0; step < 50; ++step) {
        int32_t n = textGlyphCount(text->buffer);
        setCursorGlyph(text->buffer, static_cast<int32_t>(rng() % (n + 1)));
        // Odd steps insert two glyphs and even steps delete two, so the length stays near 270.
        if (step % 2) {
            textInsert(text->buffer, "b ", 2);
        } else {
            textDelete(text->buffer, 2, true);
        }
        layoutText(text->layout);
        // Checked before expectEqualsFullLayout, whose own layoutText call has nothing left to do.
        EXPECT_FALSE(text->layout.lastWasFull) << step;
        expectEqualsFullLayout(*this, *text, 70, "step " + std::to_string(step));
    }
}

} // namespace
} // namespace qm::test
