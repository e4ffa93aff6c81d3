#include "gfx/frame_pacing.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace qm {
namespace {

// A window and renderer on the given video driver. SDL's offscreen driver has GL
// renderers as its accelerated ones; the dummy driver has only the software renderer.
class DriverRenderer {
  public:
    DriverRenderer(const char* driver, uint32_t flags) {
        if (SDL_VideoInit(driver) != 0) return;
        window = SDL_CreateWindow("pacing", 0, 0, 32, 32, 0);
        if (window) renderer = SDL_CreateRenderer(window, -1, flags);
    }
    ~DriverRenderer() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_VideoQuit();
    }
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
};

uint32_t pixelAt(SDL_Renderer* renderer, int x, int y) {
    uint32_t pixel = 0;
    SDL_Rect rect{x, y, 1, 1};
    EXPECT_EQ(SDL_RenderReadPixels(renderer, &rect, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0);
    return pixel;
}

// Frames presented through the pacer keep what was drawn into them: each frame fills
// the window with its own colour, and the colour read back after the present and the
// wait for the frame before is that frame's.
TEST(PresentPacing, PacedFramesOnAGlRendererShowWhatWasDrawn) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the GL driver SDL loads keeps allocations the leak checker reports";
#endif
    DriverRenderer gl("offscreen", SDL_RENDERER_ACCELERATED);
    if (!gl.renderer) GTEST_SKIP() << "no accelerated renderer here: " << SDL_GetError();
    FramePacer* pacer = framePacerCreate(gl.renderer);
    ASSERT_TRUE(framePacerActive(pacer)) << "GL renderers with sync objects are paced";
    const uint8_t reds[] = {40, 120, 200, 250};
    for (uint8_t red : reds) {
        SDL_SetRenderDrawColor(gl.renderer, red, 10, 20, 255);
        SDL_RenderClear(gl.renderer);
        EXPECT_EQ(pixelAt(gl.renderer, 5, 7), 0xFF000A14u | (uint32_t{red} << 16));
        presentFrame(gl.renderer, pacer);
    }
    framePacerDestroy(pacer);
}

TEST(PresentPacing, TheSoftwareRendererIsNotPaced) {
    DriverRenderer software("dummy", SDL_RENDERER_SOFTWARE);
    ASSERT_NE(software.renderer, nullptr) << SDL_GetError();
    FramePacer* pacer = framePacerCreate(software.renderer);
    EXPECT_FALSE(framePacerActive(pacer));
    presentFrame(software.renderer, pacer); // presents as before, without a pacer
    framePacerDestroy(pacer);
}

} // namespace
} // namespace qm
