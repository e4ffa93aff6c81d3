#pragma once
// Drawing a laid-out text and its cursor inside the current drawing frame (the owner has
// pushed its box as a viewport frame).
//
// Glyphs are drawn at the text position (the appearance's position in game pixels) plus
// their place, their glyph's drawing offset and their region's offset, tinted with their
// region's color for the owner's state or else the text's (the placeholder color while the
// placeholder is shown), over their region's background color when it has one. Nothing is
// drawn while the current clip is empty.
//
// The cursor of an editable text: its box comes from the layout; scrolling moves the text
// position so the box stays inside the text box shrunk by the margin; blinking keeps a
// phase and a frame count that every new layout and every cursor change restart.
#include <cstdint>

#include "defs/color.h"
#include "text/text_layout.h"

namespace qm {

// The text's top-left in game pixels inside the box.
struct TextOrigin {
    int32_t x = 0, y = 0;
};
TextOrigin textOrigin(TextLayout& layout);

// Lays the text out and draws its glyphs; active chooses the selected colors.
void drawText(TextLayout& layout, bool active);

enum CursorDrawMode : int32_t {
    CURSOR_DRAW_BLOCK = 1,
    CURSOR_DRAW_CHARACTER = 2,
};

struct CursorBox {
    int32_t x = 0, y = 0; // game pixels from the text origin
    int32_t width = 0, height = 0;
    const Font* font = nullptr;         // the font in use at the cursor
    int32_t glyph = -1;                 // index in layout.glyphs of the glyph drawn under a
                                        // block cursor, -1 when the space glyph stands in
    const TextRegion* region = nullptr; // the region of the glyph at the cursor
    int32_t mode = CURSOR_DRAW_BLOCK;   // CursorDrawMode
};
CursorBox textCursorBox(TextLayout& layout);

// Moves the position by the least amount that brings the cursor box inside the box
// shrunk by the margin (not horizontally while a wrapping text uses the default position).
void scrollTextToCursor(TextLayout& layout);

// One drawn frame of blinking; returns whether the cursor is shown in it.
bool advanceCursorBlink(TextLayout& layout);

// Draws the cursor in its shown phase: background is the owner's background color for its
// state (the tint of a block cursor's glyph).
void drawTextCursor(TextLayout& layout, bool active, const Color& background);

} // namespace qm
