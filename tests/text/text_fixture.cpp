/*
 * Prepares what every text test shares: white PNG pictures of several sizes plus one with only its
 * left half drawn, a font definition that names them, and its registration so texts can find fonts
 * T8 and B12. makeText builds an OwnedText whose bounds, appearance and buffer are filled in
 * before initTextLayout ties the layout to all three. pushBox and popBox bracket any drawing with
 * the text's bounds as the current viewport, and pixelLength builds the scaled-pixel lengths used
 * for bounds and margins.
 */
#include "text/text_fixture.h"

#include "gfx/screen.h"
#include "gfx/window.h"
#include "text/text_font.h"

namespace qm::test {

ViewportLength pixelLength(int32_t p, ViewportAxis axis) {
    // Only the pixel count and axis are given; the cached value starts as kLengthUncached, so it
    // is worked out on the next refresh.
    return ViewportLength{kLengthUncached, 0, p, 0, 0, axis};
}

void TextTest::SetUp() {
    ObjectsTest::SetUp();
    // Read from the graphics state so tests map a game pixel to the same number of window pixels
    // the drawing uses.
    scale = graphicsState().scale;
    png("w8.png", 8, 8, kWhite);
    png("w10.png", 10, 8, kWhite);
    png("w16.png", 16, 8, kWhite);
    png("tall.png", 8, 12, kWhite);
    png("cursor.png", 2, 8, kWhite);
    png("w12.png", 12, 12, kWhite);
    // Row-major 8 x 8 pixels: index y * 8 + x, so columns 0 to 3 of each row are white and the
    // rest stay 0; row 2, column 3 is index 19.
    std::vector<uint32_t> half(64, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x)
            half[static_cast<std::size_t>(y * 8 + x)] = kWhite;
    writePng("half.png", 8, 8, half);
    const char* fonts = "FONT OBJECT\n"
                        "[T8]\n"
                        "    DEFAULT_SIZE: (8x8)\n"
                        "    CHARACTERS:\n"
                        "        UNKNOWN: w8.png\n"
                        "        CURSOR: cursor.png\n"
                        "        a: w8.png\n"
                        "        b: w8.png\n"
                        "        c: half.png\n"
                        "        x: w8.png\n"
                        "        y: w8.png\n"
                        "        m: w10.png\n"
                        "        t: tall.png\n"
                        "        W: w16.png\n"
                        "        \xC3\xA9: w8.png\n"
                        "[B12]\n"
                        "    DEFAULT_SIZE: (12x12)\n"
                        "    CHARACTERS:\n"
                        "        a: w12.png\n"
                        "        b: w12.png\n";
    // nullopt means the definition was read without error; the ASSERT ends SetUp before
    // registering anything broken.
    ASSERT_EQ(read(fonts), std::nullopt);
    registerRead();
}

std::unique_ptr<OwnedText> TextTest::makeText(const char* text, int width, int height,
                                              const char* font) {
    auto owned = std::make_unique<OwnedText>();
    initRectangle(owned->bounds, false, false, nullptr);
    owned->bounds.x1 = pixelLength(0, AXIS_HORIZONTAL);
    owned->bounds.y1 = pixelLength(0, AXIS_VERTICAL);
    owned->bounds.x2 = pixelLength(width, AXIS_HORIZONTAL);
    owned->bounds.y2 = pixelLength(height, AXIS_VERTICAL);
    // Marked after all four edges are set so the next refresh recomputes them together.
    markChanged(owned->bounds);
    owned->appearance.font = font;
    owned->appearance.fontPriority = PRIORITY_EXPLICIT;
    setText(owned->buffer, text);
    // Comes last because the layout is built over the buffer, appearance and bounds, which must
    // already hold their values.
    initTextLayout(owned->layout, owned->buffer, owned->appearance, owned->bounds);
    return owned;
}

void TextTest::pushBox(OwnedText& text, int x, int y) {
    // Refreshed first so x2.absolute and y2.absolute hold resolved sizes before they size the
    // frame.
    refreshRectangle(text.bounds);
    pushViewport(&text.bounds,
                 FrameEdges{x, y, x + text.bounds.x2.absolute, y + text.bounds.y2.absolute});
}

void TextTest::popBox(OwnedText& text) {
    popViewport(&text.bounds);
}

int32_t TextTest::glyphIndex(const char* font, const char* key) {
    return findGlyph(findFont(font), key);
}

} // namespace qm::test
