/*
 * Tests the viewport geometry code directly, on the 768 x 672, scale-3 screen from ViewportTest.
 * The tests cover how length text parses into per-unit amounts and prints back in a fixed order,
 * and how lengths resolve to pixels against the window, the drawing area or the requested
 * settings. They also cover how rectangles are validated, completed from a parent, moved, sized
 * and refreshed when the geometry changes. A final fixture pushes rectangles as drawing frames and
 * checks the resulting clip.
 */
#include "gfx/viewport.h"

#include <gtest/gtest.h>

#include <string>

#include "core/error.h"
#include "core/text_buffer.h"
#include "gfx/gfx_fixture.h"
#include "gfx/viewport_fixture.h"
#include "gfx/window.h"

namespace {

using qm::test::attempt;
using qm::test::ok;
using qm::test::Outcome;
using qm::test::recoverable;
using qm::test::ViewportTest;

using ViewportLengthSyntax = ViewportTest;
using ViewportResolution = ViewportTest;
using ViewportRectangles = ViewportTest;

// Expected axis of a horizontal length that parsed to a value.
constexpr int32_t H = qm::AXIS_HORIZONTAL;

struct LengthCase {
    const char* text;
    bool infinite;
    bool omission;
    Outcome outcome;
    // Empty when parsing fails or the result is omitted.
    const char* printed; // text form when parsed
};

TEST_F(ViewportLengthSyntax, TermsUnitsAndTextForm) {
    const LengthCase cases[] = {
        {"0 PIXELS", false, false, ok(), "0 PIXELS"},
        {"", false, true, ok(), ""},
        {"  \t", false, true, ok(), ""},
        {"", false, false, recoverable("Viewport length omission not allowed in this context"), ""},
        {"3 TILES - 2 PIXELS", false, false, ok(), "3 TILES - 2 PIXELS"},
        // slot order, tiles before pixels
        {"-2 PIXELS + 3 TILES", false, false, ok(), "3 TILES - 2 PIXELS"},
        {"2 TILES + 4 PIXELS", false, false, ok(), "2 TILES + 4 PIXELS"},
        {"180 SLICES - 8 PIXELS", false, false, ok(), "180 SLICES - 8 PIXELS"},
        // the plus may be left out; singular, plural and synonyms are one unit
        {"1 SLICE 3 SCREEN_PIXELS", false, false, ok(), "1 SLICES + 3 SCREEN_PIXELS"},
        {"1 SCALED_PIXEL 2 SCREEN_SLICES 1 SCREEN_PIXEL", false, false, ok(),
         "2 SLICES + 1 PIXELS + 1 SCREEN_PIXELS"},
        {"2 TILE 3 TILES - 1 TILE", false, false, ok(), "4 TILES"},
        {"- -3 TILES", false, false, ok(), "3 TILES"},
        {"5 PIXELS - 5 PIXELS", false, false, ok(), "0 PIXELS"},
        {"-4 SLICES", false, false, ok(), "-4 SLICES"},
        {"INF", true, false, ok(), "+INF"},
        {"+INF", true, false, ok(), "+INF"},
        {"-INF", true, false, ok(), "-INF"},
        {"-INF", false, true, recoverable("Infinite viewport lengths not allowed in this context"),
         ""},
        // a text ending inside a term names the whole text, an unknown unit its word
        {"3 TILES +", false, false, recoverable("Failed to interpret 3 TILES +"), ""},
        {"3", false, false, recoverable("Failed to interpret 3"), ""},
        {"3 FOO", false, false, recoverable("Failed to interpret FOO"), ""},
        {"3 tiles", false, false, recoverable("Failed to interpret tiles"), ""},
        {"TILES", false, false, recoverable("Failed to interpret TILES as an integer"), ""},
        {" INF", true, false, recoverable("Failed to interpret INF as an integer"), ""},
        {"2147483647 TILES 1 TILE", false, false,
         recoverable("Failed to interpret 2147483647 TILES 1 TILE"), ""},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        qm::ViewportLength length;
        EXPECT_EQ(attempt([&] {
                      qm::parseViewportLength(c.text, length, qm::AXIS_HORIZONTAL, c.infinite,
                                              c.omission);
                  }),
                  c.outcome);
        EXPECT_EQ(qm::test::lengthText(length), c.printed);
        // An omitted axis is expected when parsing failed or when the accepted text was blank.
        bool omitted = c.outcome != ok() || c.printed[0] == '\0';
        EXPECT_EQ(length.axis, omitted ? qm::AXIS_OMITTED : H);
    }
}

TEST_F(ViewportLengthSyntax, FillsOnlyAnOmittedLength) {
    qm::ViewportLength length;
    EXPECT_EQ(attempt([&] {
                  qm::parseViewportLength("1 TILE", length, qm::AXIS_VERTICAL, false, false);
              }),
              ok());
    EXPECT_EQ(length.axis, qm::AXIS_VERTICAL);
    EXPECT_EQ(length.tiles, 1);
    EXPECT_EQ(attempt([&] {
                  qm::parseViewportLength("2 TILES", length, qm::AXIS_VERTICAL, false, false);
              }),
              qm::test::warning("Overwriting existing value"));
    // The warning leaves the first value in place.
    EXPECT_EQ(length.tiles, 1);
}

TEST_F(ViewportLengthSyntax, PositionsNeedBothFiniteComponents) {
    qm::ViewportPosition position;
    EXPECT_EQ(attempt([&] { qm::parseViewportPosition(position, "(1 TILE, 2 PIXELS)"); }), ok());
    EXPECT_EQ(position.x.axis, qm::AXIS_HORIZONTAL);
    EXPECT_EQ(position.y.axis, qm::AXIS_VERTICAL);
    EXPECT_EQ(position.x.tiles, 1);
    EXPECT_EQ(position.y.pixels, 2);
    qm::ViewportPosition blank;
    EXPECT_EQ(attempt([&] { qm::parseViewportPosition(blank, "(1 TILE, )"); }),
              recoverable("Failed to interpret (1 TILE, )"));
    EXPECT_EQ(attempt([&] { qm::parseViewportPosition(blank, "(+INF,1 TILE)"); }),
              recoverable("Infinite viewport lengths not allowed in this context"));
    EXPECT_EQ(attempt([&] { qm::parseViewportPosition(blank, "(1 TILE 2 TILES)"); }),
              recoverable("String \"(1 TILE 2 TILES)\" failed to be interpreted in format "
                          "\"(s,s)\""));
    qm::ViewportPosition half;
    half.x = position.x;
    // requirePosition rejects a position whose y is still omitted.
    EXPECT_EQ(attempt([&] { qm::requirePosition(half); }),
              recoverable("Missing essential information for viewport length"));
    EXPECT_EQ(attempt([&] { qm::requirePosition(position); }), ok());
}

// ---------------------------------------------------------------------------------------
// Resolution

qm::ViewportLength parsed(const char* text, qm::ViewportAxis axis) {
    qm::ViewportLength length;
    // Infinite lengths are allowed here and omission is not.
    qm::parseViewportLength(text, length, axis, true, false);
    return length;
}

TEST_F(ViewportResolution, ScaleThreeOnA768PixelWindow) {
    struct Case {
        const char* text;
        qm::ViewportAxis axis;
        int32_t pixels;
    };
    const Case cases[] = {
        {"180 SLICES", qm::AXIS_HORIZONTAL, 384},
        {"1 TILE", qm::AXIS_HORIZONTAL, 48},
        {"180 SLICES", qm::AXIS_VERTICAL, 336},
        {"360 SLICES - 1 TILE", qm::AXIS_HORIZONTAL, 720},
        {"1 TILE + 2 PIXELS + 5 SCREEN_PIXELS", qm::AXIS_VERTICAL, 59},
        {"-1 SLICE", qm::AXIS_HORIZONTAL, -2},
        {"+INF", qm::AXIS_HORIZONTAL, 0x7FFFFFFF},
        {"-INF", qm::AXIS_VERTICAL, static_cast<int32_t>(0x80000001)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qm::resolveViewportLength(parsed(c.text, c.axis), false, false), c.pixels)
            << c.text;
    }
}

TEST_F(ViewportResolution, DrawingAreaAndLogicalModes) {
    qm::graphicsState().screen.area = qm::PixelRect{10, 10, 384, 100};
    qm::ViewportLength half = parsed("180 SLICES", qm::AXIS_HORIZONTAL);
    // Slices measure the drawing area when the second flag is set: half of 384 is 192, and half of
    // 100 is 50.
    EXPECT_EQ(qm::resolveViewportLength(half, true, false), 192);
    EXPECT_EQ(qm::resolveViewportLength(parsed("180 SLICES", qm::AXIS_VERTICAL), true, false), 50);
    // Logical: the Window settings, not the applied ones.
    qm::WindowConfig& window = qm::graphicsState().settings.requested;
    window.scale = 2;
    window.width = 10;
    // The requested window is 10 tiles of 16 pixels at scale 2, which is 320 pixels, so half is
    // 160 and one tile is 32.
    EXPECT_EQ(qm::resolveViewportLength(half, false, true), 160);
    EXPECT_EQ(qm::resolveViewportLength(parsed("1 TILE", qm::AXIS_HORIZONTAL), false, true), 32);
    // With the drawing area: its share of the window's width, on both axes.
    EXPECT_EQ(qm::resolveViewportLength(half, true, true), 80);
    // The default requested height of 14 tiles gives 448 logical pixels. It is scaled by the same
    // width share of one half to 224, not by the area's height.
    EXPECT_EQ(qm::resolveViewportLength(parsed("360 SLICES", qm::AXIS_VERTICAL), true, true), 224);
}

TEST_F(ViewportResolution, OmittedLengthsCannotBeResolved) {
    qm::ViewportLength omitted;
    // Resolving an omitted length is fatal, with an empty message.
    EXPECT_EQ(qm::test::fatalMessage([&] { qm::resolveViewportLength(omitted, false, false); }),
              "");
}

TEST_F(ViewportResolution, HugeAmountsStayFinite) {
    qm::ViewportLength length = parsed("2147483647 TILES", qm::AXIS_HORIZONTAL);
    // 2147483647 tiles clamp to one below the +INF value, and the negative amount to one above
    // -INF.
    EXPECT_EQ(qm::resolveViewportLength(length, false, false), 0x7FFFFFFE);
    length = parsed("-2147483647 TILES", qm::AXIS_HORIZONTAL);
    EXPECT_EQ(qm::resolveViewportLength(length, false, false), static_cast<int32_t>(0x80000002));
}

// ---------------------------------------------------------------------------------------
// Rectangles

TEST_F(ViewportRectangles, CompletedFromTheParentsSize) {
    qm::ViewportRectangle parent;
    qm::initRectangle(parent, false, false, nullptr);
    qm::resetRectangleFull(parent);
    // The second corner is left blank and completed from the parent, which omission allows.
    qm::ViewportRectangle child = rectangle("((8 PIXELS,8 PIXELS),( , ))", false, true, &parent);
    EXPECT_EQ(qm::test::lengthText(child.x1), "8 PIXELS");
    EXPECT_EQ(qm::test::lengthText(child.x2), "360 SLICES");
    EXPECT_EQ(qm::test::lengthText(child.y2), "360 SLICES");
    EXPECT_EQ(child.y2.axis, qm::AXIS_VERTICAL);
    // filled marks the corners that were taken from the parent, here x2 but not x1.
    EXPECT_EQ(child.filled[qm::CORNER_X2], 1);
    EXPECT_EQ(child.filled[qm::CORNER_X1], 0);

    // The parent moved away from the origin: the child takes its size, not its corners,
    // and fills again once the parent changed.
    qm::ViewportRectangle moved = rectangle("((1 TILE,2 TILES),(5 TILES,6 TILES))");
    child.parent = &moved;
    qm::refreshRectangle(child);
    // The moved parent spans 5 - 1 = 4 tiles across and 6 - 2 = 4 tiles down.
    EXPECT_EQ(qm::test::lengthText(child.x2), "4 TILES");
    EXPECT_EQ(qm::test::lengthText(child.y2), "4 TILES");
    EXPECT_EQ(child.x2.absolute, 192);
    // 4 tiles * 48 = 192 and 8 pixels * 3 = 24.
    EXPECT_EQ(child.x1.absolute, 24);
}

TEST_F(ViewportRectangles, ValidationMessages) {
    qm::ViewportRectangle rect;
    qm::initRectangle(rect, false, false, nullptr);
    EXPECT_EQ(attempt([&] { qm::parseViewportRectangle(rect, "((1 TILE, ),(2 TILES,2 TILES))"); }),
              recoverable("Viewport length omission not allowed in this context"));
    qm::ViewportRectangle open;
    qm::initRectangle(open, false, true, nullptr);
    EXPECT_EQ(attempt([&] { qm::parseViewportRectangle(open, "((1 TILE, ),(+INF,2 TILES))"); }),
              recoverable("Infinite viewport lengths not allowed in this context"));
    qm::ViewportRectangle lax;
    qm::initRectangle(lax, true, true, nullptr);
    // A rectangle allowing both omission and infinity accepts a blank y1 and an infinite x2.
    EXPECT_EQ(attempt([&] { qm::parseViewportRectangle(lax, "((1 TILE, ),(+INF,2 TILES))"); }),
              ok());
    lax.allowOmission = 0;
    // completeRectangle re-checks against the flags as they stand now.
    EXPECT_EQ(attempt([&] { qm::completeRectangle(lax, true); }),
              recoverable("Incomplete viewport rectangle"));
    lax.allowOmission = 1;
    lax.allowInfinite = 0;
    EXPECT_EQ(attempt([&] { qm::completeRectangle(lax, true); }),
              recoverable("Viewport rectangle does not allow infinite lengths"));
}

TEST_F(ViewportRectangles, NegativeDimensionsAreFatal) {
    qm::ViewportRectangle rect = rectangle("((2 TILES,0 TILES),(1 TILE,1 TILE))");
    // Parsing accepts x1 beyond x2; only resolution rejects the negative width.
    EXPECT_EQ(qm::test::fatalMessage([&] { qm::resolveRectangle(rect); }),
              "Viewport rectangle dimensions negative");
}

TEST_F(ViewportRectangles, SizeBeforePositionAndPositionBeforeSize) {
    qm::ViewportRectangle sized;
    qm::initRectangle(sized, false, false, nullptr);
    EXPECT_EQ(attempt([&] { qm::sizeRectangle(sized, "(4 TILES x 3 TILES)"); }), ok());
    EXPECT_EQ(qm::test::lengthText(sized.x2), "4 TILES");
    EXPECT_EQ(attempt([&] { qm::moveRectangle(sized, "(1 TILE, 8 PIXELS)"); }), ok());
    // Moving shifts both corners and keeps the size: 1 + 4 = 5 tiles, and 3 tiles + 8 pixels.
    EXPECT_EQ(qm::test::lengthText(sized.x2), "5 TILES");
    EXPECT_EQ(qm::test::lengthText(sized.y2), "3 TILES + 8 PIXELS");

    qm::ViewportRectangle placed;
    qm::initRectangle(placed, false, false, nullptr);
    EXPECT_EQ(attempt([&] { qm::moveRectangle(placed, "(1 TILE, 8 PIXELS)"); }), ok());
    EXPECT_EQ(attempt([&] { qm::sizeRectangle(placed, "(4 TILES x 3 TILES)"); }), ok());
    // Placing first and sizing afterwards gives the same corners.
    EXPECT_EQ(qm::test::lengthText(placed.x2), "5 TILES");
    EXPECT_EQ(qm::test::lengthText(placed.y2), "3 TILES + 8 PIXELS");

    // Moving again is an overwrite; where it is allowed the size is kept.
    EXPECT_EQ(attempt([&] { qm::moveRectangle(placed, "(0 TILES, 0 TILES)"); }),
              qm::test::warning("Overwriting existing value"));
    // Passed qm::ERROR_WARNING, attempt reports ok and the move is applied, where the first call
    // only warned.
    EXPECT_EQ(attempt([&] { qm::moveRectangle(placed, "(2 TILES, 0 TILES)"); }, qm::ERROR_WARNING),
              ok());
    EXPECT_EQ(qm::test::lengthText(placed.x1), "2 TILES");
    EXPECT_EQ(qm::test::lengthText(placed.x2), "6 TILES");
    // Width 4 and height 3 tiles are kept from the new corner (2 tiles, 0 tiles).
    EXPECT_EQ(qm::test::lengthText(placed.y2), "3 TILES");
    EXPECT_EQ(attempt([&] { qm::sizeRectangle(placed, "(1 TILE x 1 TILE)"); }),
              qm::test::warning("Overwriting existing value"));
}

TEST_F(ViewportRectangles, MovingAndSizingRejectBlankComponentsAndInfiniteRectangles) {
    qm::ViewportRectangle rect;
    qm::initRectangle(rect, false, false, nullptr);
    EXPECT_EQ(attempt([&] { qm::sizeRectangle(rect, "( x 3 TILES)"); }),
              recoverable("Failed to interpret ( x 3 TILES)"));
    EXPECT_EQ(attempt([&] { qm::moveRectangle(rect, "(1 TILE,-INF)"); }),
              recoverable("Infinite viewport lengths not allowed in this context"));
    qm::ViewportRectangle infinite;
    qm::initRectangle(infinite, true, false, nullptr);
    // Moving or sizing a rectangle that allows infinite lengths is fatal, with an empty message.
    EXPECT_EQ(qm::test::fatalMessage([&] { qm::moveRectangle(infinite, "(1 TILE,1 TILE)"); }), "");
    EXPECT_EQ(qm::test::fatalMessage([&] { qm::sizeRectangle(infinite, "(1 TILEx1 TILE)"); }), "");
}

TEST_F(ViewportRectangles, ResolvedAgainAfterAWindowChange) {
    qm::ViewportRectangle rect = rectangle("((0 SLICES,0 SLICES),(180 SLICES,1 TILE))");
    qm::refreshRectangle(rect);
    EXPECT_EQ(rect.x2.absolute, 384);
    uint32_t changes = rect.changes;
    qm::refreshRectangle(rect);
    // refreshRectangle only recomputes after the screen generation changes.
    EXPECT_EQ(rect.changes, changes); // still current: nothing recomputed
    setWindow(1024, 896, 4);
    qm::refreshRectangle(rect);
    // At scale 4 a tile is 64 pixels and half of 1024 is 512.
    EXPECT_EQ(rect.x2.absolute, 512);
    EXPECT_EQ(rect.y2.absolute, 64);
    // One refresh counts as one change, however many edges it recomputes.
    EXPECT_EQ(rect.changes, changes + 1);
}

TEST_F(ViewportRectangles, CenterInScaledPixels) {
    qm::ViewportRectangle rect = rectangle("((0 PIXELS,1 TILE),(10 TILES,5 TILES))");
    qm::PixelPoint center = qm::rectangleCenter(rect);
    // The center is in scaled pixels of 16 per tile: x = 10 tiles * 16 / 2 = 80 and y = (16 + 80)
    // / 2 = 48.
    EXPECT_EQ(center.x, 80);
    EXPECT_EQ(center.y, 48);
    qm::ViewportRectangle infinite = rectangle("((0 PIXELS,0 PIXELS),(+INF,1 TILE))", true);
    // An infinite rectangle has no center, so asking for one is fatal.
    EXPECT_EQ(qm::test::fatalMessage([&] { qm::rectangleCenter(infinite); }), "");
}

TEST_F(ViewportRectangles, PoolsHandOutFreshRecords) {
    qm::ViewportRectangle parent;
    qm::ViewportRectangle* rect = qm::viewportRectangleCreate(false, true, &parent);
    EXPECT_EQ(rect->parent, &parent);
    // Giving a parent makes the new rectangle relative to it.
    EXPECT_EQ(rect->relativeToParent, 1);
    EXPECT_TRUE(qm::lengthIsOmitted(rect->x1));
    qm::ViewportPosition* position = qm::viewportPositionCreate();
    EXPECT_TRUE(qm::lengthIsOmitted(position->y));
    qm::viewportPositionDestroy(position);
    qm::viewportRectangleDestroy(rect);
    // The fixture has already created the pools, so creating them again is fatal.
    EXPECT_EQ(qm::test::fatalMessage([] { qm::viewportPoolsCreate(); }), "");
}

// Pushing a rectangle opens a drawing frame with its resolved edges.
using ViewportFrames = qm::test::GraphicsTest;

TEST_F(ViewportFrames, PushedRectanglesClipTheScreen) {
    // GraphicsTest does not install ScreenSetup, so the pools are created here if missing.
    bool createPools = !qm::viewportPools().created;
    if (createPools) qm::viewportPoolsCreate();
    qm::ViewportRectangle* outer = qm::viewportRectangleCreate(false, false, nullptr);
    qm::resetRectangleFull(*outer);
    qm::ViewportRectangle* inner = qm::viewportRectangleCreate(false, false, nullptr);
    ASSERT_EQ(attempt([&] {
                  qm::parseViewportRectangle(*inner, "((1 TILE,2 TILES),(180 SLICES,5 "
                                                     "TILES))");
              }),
              ok());
    qm::beginDrawFrame();
    qm::pushViewportRect(*outer);
    qm::pushViewportRect(*inner);
    const qm::ScreenState& screen = qm::graphicsState().screen;
    // x is 1 tile = 48 and y is 2 tiles = 96; the width ends at 180 slices = 384 and the height at
    // 5 tiles = 240.
    EXPECT_EQ(screen.clip.x, 48);
    EXPECT_EQ(screen.clip.y, 96);
    EXPECT_EQ(screen.clip.w, 384 - 48);
    EXPECT_EQ(screen.clip.h, 240 - 96);
    // Frames are popped in reverse order of pushing.
    qm::popViewport(inner);
    qm::popViewport(outer);
    qm::viewportRectangleDestroy(inner);
    qm::viewportRectangleDestroy(outer);
    if (createPools) qm::viewportPoolsDestroy();
    qm::scratchBuffersDestroy();
}

} // namespace
