#pragma once
// Viewport tests set the screen geometry by hand: a 768 x 672 window (the default 16 x 14
// tiles at scale 3) with the drawing area covering it. The pools are created when no
// start-up has created them; everything is put back afterwards.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "defs/value_fixture.h"
#include "gfx/viewport.h"
#include "gfx/window.h"

namespace qm::test {

// Puts a hand-set screen geometry in place and takes it away again.
class ScreenSetup {
  public:
    ScreenSetup();
    ~ScreenSetup();
    ScreenSetup(const ScreenSetup&) = delete;
    ScreenSetup& operator=(const ScreenSetup&) = delete;

    // Sets window, picture and drawing area to width x height at the given scale.
    void setWindow(int32_t width, int32_t height, int32_t scale);

  private:
    ScreenState savedScreen_;
    int32_t savedScale_ = 0;
    uint32_t savedGeneration_ = 0;
    WindowConfig savedRequested_;
    bool createdPools_ = false;
};

class ViewportTest : public ScratchTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    void setWindow(int32_t width, int32_t height, int32_t scale) {
        screen_->setWindow(width, height, scale);
    }
    // A rectangle parsed from text with the given switches (fails the test on errors).
    ViewportRectangle rectangle(const char* text, bool infinite = false, bool omission = false,
                                ViewportRectangle* parent = nullptr);

  private:
    std::unique_ptr<ScreenSetup> screen_;
};

// The text form of a length.
std::string lengthText(const ViewportLength& length);

} // namespace qm::test
