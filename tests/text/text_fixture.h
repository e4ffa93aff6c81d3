#pragma once
// Text tests: two bitmap fonts read from a definition and registered, texts laid out in
// boxes of a given size in game pixels, and a Lua state to push their handles into.
//
// Font "T8" (default size 8 x 8; glyph pictures are white so the tint decides the color):
// a, b, x, y, e-acute (two bytes) 8 x 8; c 8 x 8 with only its left half drawn; m 10 x 8;
// t 8 x 12 (tall); W 16 x 8; UNKNOWN 8 x 8; CURSOR 2 x 8. Tab, newline and space are the
// built-in blank glyphs of 8 x 8. Font "B12" (default 12 x 12): a and b 12 x 12, no
// CURSOR picture.
#include <memory>

#include "defs/objects_fixture.h"
#include "text/editable_text.h"
#include "text/text_appearance.h"
#include "text/text_layout.h"

namespace qm::test {

// A text as an item owns it; not movable, since the parts point at each other.
struct OwnedText {
    EditableText buffer;
    TextAppearance appearance;
    ViewportRectangle bounds;
    TextLayout layout;
};

class TextTest : public ObjectsTest {
  protected:
    void SetUp() override;

    // A text in font T8 (unless font is given) in a box of width x height game pixels.
    std::unique_ptr<OwnedText> makeText(const char* text, int width, int height = 64,
                                        const char* font = "T8");
    // The box at window pixels (x, y) pushed as the current drawing frame.
    void pushBox(OwnedText& text, int x, int y);
    void popBox(OwnedText& text);

    // The glyph index of a key in a font.
    int32_t glyphIndex(const char* font, const char* key);

    int scale = 3;
};

// Length of p scaled pixels along an axis.
ViewportLength pixelLength(int32_t p, ViewportAxis axis);

constexpr Color kRedColor{true, 255, 0, 0, 255};
constexpr Color kGreenColor{true, 0, 255, 0, 255};
constexpr Color kBlueColor{true, 0, 0, 255, 255};

} // namespace qm::test
