#pragma once
// A screenshot the engine wrote, read back as 32-bit ARGB pixels.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <string>

namespace qm::test {

struct Shot {
    SDL_Surface* surface = nullptr; // null when the file could not be read
    explicit Shot(const std::string& path) {
        if (SDL_Surface* loaded = IMG_Load(path.c_str())) {
            surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Shot() { SDL_FreeSurface(surface); }
    Shot(const Shot&) = delete;
    Shot& operator=(const Shot&) = delete;
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < surface->w && y < surface->h; }
    uint32_t at(int x, int y) const {
        return static_cast<const uint32_t*>(surface->pixels)[y * surface->pitch / 4 + x];
    }
};

} // namespace qm::test
