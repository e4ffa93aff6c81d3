#pragma once
// A PNG the engine wrote with --screenshot, read back as 32-bit ARGB pixels (0xAARRGGBB).
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <string>

namespace qm::test {

struct Screenshot {
    SDL_Surface* surface = nullptr; // null when the file could not be read
    explicit Screenshot(const std::string& path) {
        if (SDL_Surface* loaded = IMG_Load(path.c_str())) {
            surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Screenshot() { SDL_FreeSurface(surface); }
    Screenshot(const Screenshot&) = delete;
    Screenshot& operator=(const Screenshot&) = delete;

    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < surface->w && y < surface->h; }
    uint32_t at(int x, int y) const {
        return static_cast<const uint32_t*>(surface->pixels)[y * surface->pitch / 4 + x];
    }
};

} // namespace qm::test
