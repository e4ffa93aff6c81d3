/*
 * Gives each graphics test a fresh graphics state and a unique scratch folder beside the
 * executable, and removes both in TearDown. PNGs written there are named relative to the
 * executable's directory, so they can be loaded back by name. pixelAt reads one pixel with the
 * clip lifted and then restores it; clear lifts the clip and paints the frame black.
 */
#include "gfx/gfx_fixture.h"

#include <SDL_image.h>
#include <unistd.h>

#include <filesystem>

#include "gfx/window.h"
#include "platform/platform.h"
#include "support/fatal.h"

namespace qm::test {

void GraphicsTest::SetUp() {
    resetErrorState();
    graphicsStartup();
    std::string exeDir = platform::executableDirectory();
    std::string pattern = exeDir + "qm-gfx-XXXXXX";
    // mkdtemp replaces the trailing XXXXXX in the buffer itself, so pattern holds the created
    // folder's path afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folderPath_ = pattern;
    folderName_ = pattern.substr(exeDir.size());
    clear();
}

void GraphicsTest::TearDown() {
    // The window backend is reset before shutdown runs.
    graphicsState().backend = WindowBackend{};
    graphicsShutdown();
    std::filesystem::remove_all(folderPath_);
}

std::string GraphicsTest::writePng(const char* name, int w, int h,
                                   const std::vector<uint32_t>& argb) {
    // The surface wraps the vector's pixels without copying them, so it is freed before the
    // function returns.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(argb.data()), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    EXPECT_NE(surface, nullptr);
    std::string path = folderPath_ + "/" + name;
    EXPECT_EQ(IMG_SavePNG(surface, path.c_str()), 0);
    SDL_FreeSurface(surface);
    return folderName_ + "/" + name;
}

uint32_t GraphicsTest::pixelAt(int x, int y) {
    uint32_t pixel = 0;
    SDL_Rect rect{x, y, 1, 1};
    SDL_Renderer* renderer = graphicsState().renderer;
    SDL_Rect clip;
    // The clip is saved and cleared so a pixel outside it can still be read; an empty saved clip
    // means none was set, so none is restored.
    SDL_RenderGetClipRect(renderer, &clip);
    SDL_RenderSetClipRect(renderer, nullptr);
    EXPECT_EQ(SDL_RenderReadPixels(renderer, &rect, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0);
    if (!SDL_RectEmpty(&clip)) SDL_RenderSetClipRect(renderer, &clip);
    return pixel;
}

void GraphicsTest::clear() {
    SDL_Renderer* renderer = graphicsState().renderer;
    SDL_RenderSetClipRect(renderer, nullptr);
    graphicsState().screen.clipSet = false;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
}

} // namespace qm::test
