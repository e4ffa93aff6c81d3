#pragma once
// The laid-out form of one text buffer under one text appearance inside a box: glyphs
// placed in lines with tab stops, line heights, wrapping and alignment.
//
// Invariants, after layoutText():
//  - glyphs are in text order; each knows the font it was cut with (its region's font or
//    the text's), its byte offset and its region;
//  - lines partition the glyphs in order; a line closed by a newline holds it as its last
//    glyph; x positions are aligned, y is the top of the glyph's line;
//  - the result equals a full layout of the current text, regions and parameters.
// A layout is brought up to date lazily: a full layout after a replacement of the text, a
// change of the appearance, the box, the available width or the window generation; after
// an insert or a deletion only the touched glyphs are cut again, and lines are placed
// again from the first line whose break could depend on the edit until a new line starts
// where an old one started (the rest is moved down or up unchanged).
//
// Lifetime: made over a buffer, an appearance and a bounds rectangle that outlive it
// (a mint's parts); the buffer points back at it while it lives.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "gfx/viewport.h"
#include "text/editable_text.h"
#include "text/font_definition.h"
#include "text/text_appearance.h"

namespace qm {

struct PlacedGlyph {
    int32_t x = 0, y = 0;               // top-left, game pixels from the text origin
    int32_t advance = 0;                // game pixels
    const Font* font = nullptr;         // the font it was cut with
    int32_t glyph = 0;                  // index in that font's glyphs
    int32_t byteOffset = 0;             // of its key in the text
    const TextRegion* region = nullptr; // the region it belongs to, or null
};

struct TextLine {
    int32_t first = 0, end = 0; // glyph range [first, end)
    int32_t y = 0;              // top, game pixels
    int32_t height = 0;         // largest glyph height, raised to the line height
    int32_t right = 0;          // largest right edge (x + advance) after alignment
    int32_t decisionEnd = 0;    // glyphs read to decide where it ends; INT32_MAX for the
                                // line the text's end closed
    int32_t decisionMax = 0;    // the largest decisionEnd up to this line
    bool newline = false;       // closed by a newline glyph
};

struct TextLayout {
    EditableText* buffer = nullptr;
    TextAppearance* appearance = nullptr;
    ViewportRectangle* bounds = nullptr; // the box, resolved against the window

    std::vector<PlacedGlyph> glyphs;
    std::vector<TextLine> lines;
    const Font* font = nullptr; // the text's font, null while nothing was laid out
    std::unordered_map<const TextRegion*, const Font*> regionFonts; // region -> its font

    // The parameters of the last layout.
    bool valid = false; // false: the next layout is a full one
    bool showsPlaceholder = false;
    uint32_t appearanceChanges = 0;
    uint32_t generation = 0;
    int32_t boxWidth = 0, boxHeight = 0; // game pixels
    int32_t margin = 0;                  // game pixels
    int32_t availableWidth = 0;          // boxWidth - 2 margin, at least 0

    // Cached metrics (-1: compute on the next read).
    int32_t width = -1, height = -1;

    // Blinking of the cursor.
    bool cursorShown = true;
    int32_t blinkCount = 0;

    // What the last layout did, for tests and benchmarks.
    bool lastWasFull = false;
    int32_t lastCut = 0;    // glyphs cut
    int32_t lastPlaced = 0; // glyphs placed
};

// Binds the three parts; the buffer points at the layout from now on.
void initTextLayout(TextLayout& layout, EditableText& buffer, TextAppearance& appearance,
                    ViewportRectangle& bounds);
// Unbinds the buffer.
void releaseTextLayout(TextLayout& layout);

// Moves the appearance's regions with an edit the buffer has just made, against this
// layout brought up to date before it; an insert records in the edit how many glyphs the
// regions moved by. Done at the edit, not when the layout consumes it, so that regions
// follow every edit whatever kind the next layout is, and a region written after the edit
// is taken as written.
void regionsFollowEdit(TextLayout& layout, TextEdit& edit);

// Brings the layout up to date (nothing when nothing changed).
void layoutText(TextLayout& layout);
// The next layout is a full one.
inline void invalidateTextLayout(TextLayout& layout) {
    layout.valid = false;
}

// The text's width (largest right edge) and height (top of the last line plus its
// height), game pixels, after a layout.
int32_t textWidth(TextLayout& layout);
int32_t textHeight(TextLayout& layout);

// The index of the line holding glyph index c (lines.size() for the empty line after a
// closing newline at the end of the text).
int32_t lineOfGlyph(const TextLayout& layout, int32_t c);

// The cursor blinks from its shown phase again.
void restartBlink(TextLayout& layout);

} // namespace qm
