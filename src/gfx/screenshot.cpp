#include "gfx/screenshot.h"

#include <SDL_image.h>

#include "core/error.h"
#include "gfx/window.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "5E0B7C2A91F3D46";

} // namespace

void captureFrame(FrameCapture& capture) {
    SDL_Renderer* renderer = graphicsState().renderer;
    if (SDL_GetRendererOutputSize(renderer, &capture.width, &capture.height) != 0)
        FATAL("%s", SDL_GetError());
    capture.pixels.resize(static_cast<size_t>(capture.width) * capture.height);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, capture.pixels.data(),
                             capture.width * 4) != 0)
        FATAL("%s", SDL_GetError());
}

void writeCapture(const FrameCapture& capture, const std::string& path) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(capture.pixels.data()), capture.width, capture.height, 32,
        capture.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) FATAL("%s", SDL_GetError());
    int result = IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
    if (result != 0) FATAL("Failed to write screenshot %s: %s", path.c_str(), SDL_GetError());
}

} // namespace qm
