/*
 * Gives viewport tests a known screen. ScreenSetup saves the graphics state it changes, installs a
 * 768 x 672 window at scale 3 and creates the viewport pools if needed, and its destructor puts
 * back what it saved. ViewportTest owns one per test, and rectangle() parses and completes a
 * rectangle, failing the test on any error.
 */
#include "gfx/viewport_fixture.h"

#include "gfx/viewport.h"
#include "gfx/window.h"

namespace qm::test {

ScreenSetup::ScreenSetup() {
    GraphicsState& g = graphicsState();
    savedScreen_ = g.screen;
    savedScale_ = g.scale;
    savedGeneration_ = g.generation;
    savedRequested_ = g.settings.requested;
    // Default requested settings keep logical resolution from depending on values an earlier test
    // left behind.
    g.settings.requested = WindowConfig{};
    setWindow(768, 672, 3);
    if (!viewportPools().created) {
        viewportPoolsCreate();
        createdPools_ = true;
    }
}

ScreenSetup::~ScreenSetup() {
    GraphicsState& g = graphicsState();
    g.screen = savedScreen_;
    g.scale = savedScale_;
    g.generation = savedGeneration_;
    g.settings.requested = savedRequested_;
    // Pools that existed before the constructor ran are left for whoever created them.
    if (createdPools_) viewportPoolsDestroy();
}

void ScreenSetup::setWindow(int32_t width, int32_t height, int32_t scale) {
    GraphicsState& g = graphicsState();
    g.scale = scale;
    g.screen.windowWidth = g.screen.pictureWidth = width;
    g.screen.windowHeight = g.screen.pictureHeight = height;
    g.screen.area = PixelRect{0, 0, width, height};
    // Bumping the generation marks results resolved under the old geometry as outdated, which
    // ResolvedAgainAfterAWindowChange relies on.
    ++g.generation;
}

void ViewportTest::SetUp() {
    screen_ = std::make_unique<ScreenSetup>();
}

void ViewportTest::TearDown() {
    // The screen is restored before the base teardown runs.
    screen_.reset();
    ScratchTest::TearDown();
}

ViewportRectangle ViewportTest::rectangle(const char* text, bool infinite, bool omission,
                                          ViewportRectangle* parent) {
    ViewportRectangle rect;
    initRectangle(rect, infinite, omission, parent);
    // The parsed text is streamed into the failure message, and the rectangle is returned even
    // when parsing failed.
    EXPECT_EQ(attempt([&] {
                  parseViewportRectangle(rect, text);
                  completeRectangle(rect, true);
              }),
              ok())
        << text;
    return rect;
}

std::string lengthText(const ViewportLength& length) {
    std::string text;
    viewportLengthText(length, text);
    return text;
}

} // namespace qm::test
