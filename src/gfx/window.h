#pragma once
// The one window and renderer, and the Window settings scripts write.
//
// Scripts write the requested copy of the settings; the frame loop applies it once per
// frame, after the stage updates and before drawing, so any number of writes costs at
// most one batch of window calls. The applied copy is what the window shows. Changing the
// size, scale or letterbox bumps the generation counter, which tells cached viewport
// pixel values to recompute. Window calls go through WindowBackend so tests can see
// exactly which calls a change makes.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "gfx/atlas.h"
#include "gfx/frame_pacing.h"
#include "gfx/screen.h"

namespace qm {

enum WindowChange : uint8_t {
    WINDOW_TITLE = 1,
    WINDOW_ICON = 2,
    WINDOW_WIDTH = 4,
    WINDOW_HEIGHT = 8,
    WINDOW_SCALE = 16,
    WINDOW_LETTERBOX = 32,
};

using SurfaceHandle = std::shared_ptr<SDL_Surface>; // shared by the two copies

struct WindowConfig {
    std::string title = "Quillmere";
    std::optional<std::string> icon; // the path as the script gave it
    int32_t width = 16;              // picture width in tiles
    int32_t height = 14;             // picture height in tiles
    int32_t scale = 3;               // window pixels per game pixel
    bool letterbox = false;
    SurfaceHandle iconImage; // decoded when the script sets icon
};

struct WindowSettings {
    WindowConfig requested; // written and read back by scripts
    WindowConfig applied;   // what the window shows
    uint8_t changes = 0;    // WindowChange bits not yet applied
    bool recentre = true;   // centre the window on the next apply
};

// The SDL window calls the apply step makes; replaced in tests to record them.
struct WindowBackend {
    void (*setTitle)(SDL_Window*, const char*) = SDL_SetWindowTitle;
    void (*setIcon)(SDL_Window*, SDL_Surface*) = SDL_SetWindowIcon;
    void (*setSize)(SDL_Window*, int, int) = SDL_SetWindowSize;
    void (*setPosition)(SDL_Window*, int, int) = SDL_SetWindowPosition;
    int (*setFullscreen)(SDL_Window*, Uint32) = SDL_SetWindowFullscreen;
    void (*getSize)(SDL_Window*, int*, int*) = SDL_GetWindowSize;
};

struct GraphicsState {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    FramePacer* pacer = nullptr; // null where the renderer's frames are not paced
    WindowSettings settings;
    WindowBackend backend;
    ScreenState screen;
    int32_t scale = 3;       // the applied scale, read by every drawing module
    uint32_t generation = 0; // bumped whenever size, scale or letterbox is applied
    CameraDrawState camera;  // set while a camera draws
    DrawFrameStack frames;
    bool frameStackCreated = false;
    AtlasScope atlas; // where loaded pictures are packed
    // The art tileset of the GAME object of that name, or null; set by the game world.
    struct Tileset* (*gameArt)(const char* name) = nullptr;
};

// The graphics part of the engine record.
GraphicsState& graphicsState();

// Start-up: SDL video and audio, SDL_image with PNG, the centred window, the renderer
// (accelerated, or software where no accelerated one exists), a black first frame.
void graphicsStartup();
// Shutdown: settings, frame list, the open atlas page, renderer, window, then SDL_image and
// SDL. Every texture set is gone by then.
void graphicsShutdown();

// Frame loop step: applies the requested settings that changed since the last frame.
void applyWindowChanges();

// Validation of a requested size: which of width, height, scale is below 1, or whether
// the picture would exceed the display. Returns null when valid, else the message format
// ("Window %s can't be less than one" or "Window with given %s too large for the display").
const char* windowSizeProblem(int64_t width, int64_t height, int64_t scale);

} // namespace qm
