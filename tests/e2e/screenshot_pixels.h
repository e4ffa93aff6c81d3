#pragma once
// The pixels of a screenshot the engine wrote, as ARGB values at window coordinates.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <string>

namespace qm::test {

struct Pixels {
    SDL_Surface* surface = nullptr; // null when the file could not be read
    explicit Pixels(const std::string& path) {
        if (SDL_Surface* shot = IMG_Load(path.c_str())) {
            surface = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(shot);
        }
    }
    ~Pixels() { SDL_FreeSurface(surface); }
    Pixels(const Pixels&) = delete;
    Pixels& operator=(const Pixels&) = delete;
    uint32_t at(int x, int y) const {
        return static_cast<const uint32_t*>(surface->pixels)[y * surface->pitch / 4 + x];
    }
};

} // namespace qm::test
