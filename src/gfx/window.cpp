/*
 * Starts and stops SDL video, SDL_image, the window and its renderer, and turns the requested
 * Window settings into window calls once per frame. graphicsStartup builds the window at the
 * default geometry and resets the screen, camera and frame-stack state; graphicsShutdown releases
 * them again before quitting SDL. applyWindowChanges reads the change bits that script writes set,
 * sends title and icon straight to the backend, and leaves size, scale and letterbox to
 * applyGeometry. applyGeometry rewrites the ScreenState sizes and letterbox offsets and bumps the
 * generation counter. windowSizeProblem checks a requested size against the current display mode.
 */
#include "gfx/window.h"

#include <SDL_image.h>

#include "core/error.h"
#include "gfx/viewport.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "2D84B0F1C693E7A";

GraphicsState& gfx() {
    return graphicsState();
}

SDL_Renderer* createRenderer(SDL_Window* window) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    // Machines without a GPU (and SDL's dummy driver) have no accelerated renderer.
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    return renderer;
}

// Picture size in window pixels is tiles × scale × kTilePixels; the default 16 tiles wide at scale
// 3 gives 48 × kTilePixels.
int32_t pictureWidth(const WindowConfig& c) {
    return c.width * c.scale * kTilePixels;
}
int32_t pictureHeight(const WindowConfig& c) {
    return c.height * c.scale * kTilePixels;
}

// Title and icon are left out because they are applied through their own change bits.
bool sameGeometry(const WindowConfig& a, const WindowConfig& b) {
    return a.width == b.width && a.height == b.height && a.scale == b.scale &&
           a.letterbox == b.letterbox;
}

void centreWindow(GraphicsState& g) {
    g.backend.setPosition(g.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

// Four cases: windowed and staying windowed resizes and centres; letterboxed and staying
// letterboxed keeps the fullscreen window and only recomputes the offsets; entering letterbox goes
// desktop-fullscreen and reads the real window size back; leaving letterbox resizes, centres and
// sets recentre so the next frame with no changes centres once more.
void applyGeometry(GraphicsState& g) {
    const WindowConfig& want = g.settings.requested;
    const WindowConfig& have = g.settings.applied;
    int32_t w = pictureWidth(want), h = pictureHeight(want);
    ScreenState& screen = g.screen;
    if (want.letterbox == have.letterbox) {
        if (!want.letterbox) {
            g.backend.setSize(g.window, w, h);
            centreWindow(g);
        }
    } else if (want.letterbox) {
        g.backend.setFullscreen(g.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        g.backend.getSize(g.window, &screen.windowWidth, &screen.windowHeight);
        screen.letterboxed = true;
    } else {
        g.backend.setFullscreen(g.window, 0);
        g.backend.setSize(g.window, w, h);
        centreWindow(g);
        screen.letterboxed = false;
        screen.letterboxX = screen.letterboxY = 0;
        g.settings.recentre = true;
    }
    g.scale = want.scale;
    // The picture is centred inside the desktop-sized window: a 1920-wide window with a 768-wide
    // picture gives letterboxX = (1920 - 768) / 2 = 576.
    if (screen.letterboxed) {
        screen.letterboxX = (screen.windowWidth - w) / 2;
        screen.letterboxY = (screen.windowHeight - h) / 2;
    } else {
        screen.windowWidth = w;
        screen.windowHeight = h;
    }
    screen.pictureWidth = w;
    screen.pictureHeight = h;
    // Bumped on every geometry apply so cached viewport pixel values are recomputed against the
    // new screen.
    ++g.generation;
}

} // namespace

void graphicsStartup() {
    GraphicsState& g = gfx();
    // A window already present means startup ran twice.
    if (g.window) FATAL_BARE();
    // Audio opens on its own (audio/): a machine without sound still runs, silent.
    if (SDL_Init(SDL_INIT_VIDEO) != 0) FATAL("%s", SDL_GetError());
    if (!(IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG)) FATAL("%s", SDL_GetError());
    const WindowConfig defaults;
    int32_t w = pictureWidth(defaults), h = pictureHeight(defaults);
    g.window = SDL_CreateWindow("Quillmere", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                SDL_WINDOW_SHOWN);
    if (!g.window) FATAL("%s", SDL_GetError());
    g.renderer = createRenderer(g.window);
    if (!g.renderer) FATAL("%s", SDL_GetError());
    // Clearing to black and presenting once makes the first visible frame black; the blend mode
    // lets later fills with alpha blend.
    SDL_SetRenderDrawColor(g.renderer, 0, 0, 0, 255);
    SDL_SetRenderDrawBlendMode(g.renderer, SDL_BLENDMODE_BLEND);
    SDL_RenderClear(g.renderer);
    SDL_RenderPresent(g.renderer);
    g.pacer = framePacerCreate(g.renderer);
    g.screen = ScreenState{};
    g.screen.windowWidth = g.screen.pictureWidth = w;
    g.screen.windowHeight = g.screen.pictureHeight = h;
    g.screen.area = g.screen.clip = PixelRect{0, 0, w, h};
    g.scale = defaults.scale;
    g.camera = CameraDrawState{};
    if (g.frameStackCreated) FATAL_BARE();
    g.frames = DrawFrameStack{};
    g.frames.list.reserve(8);
    g.frameStackCreated = true;
    viewportPoolsCreate();
}

void graphicsShutdown() {
    GraphicsState& g = gfx();
    // Resetting the settings drops both copies of the icon surface handle, so the surface is freed
    // while SDL still runs.
    g.settings = WindowSettings{};
    g.frames = DrawFrameStack{};
    g.frameStackCreated = false;
    viewportPoolsDestroy();
    atlasCloseScope(g.atlas);
    // Reached without a renderer or window only when startup never ran.
    if (!g.renderer || !g.window) FATAL_BARE();
    framePacerDestroy(g.pacer);
    g.pacer = nullptr;
    SDL_DestroyRenderer(g.renderer);
    SDL_DestroyWindow(g.window);
    g.renderer = nullptr;
    g.window = nullptr;
    IMG_Quit();
    SDL_Quit();
}

const char* windowSizeProblem(int64_t width, int64_t height, int64_t scale) {
    // Below-one values are rejected before the display is queried; each returned format takes the
    // field name as its %s.
    if (width < 1 || height < 1 || scale < 1) return "Window %s can't be less than one";
    GraphicsState& g = gfx();
    int display = SDL_GetWindowDisplayIndex(g.window);
    if (display < 0) FATAL("%s", SDL_GetError());
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(display, &mode) != 0) FATAL("%s", SDL_GetError());
    // A script may ask for sizes whose picture overflows even 64 bits.
    int64_t tile = 0, pictureW = 0, pictureH = 0;
    // Each multiplication is overflow-checked and the width is compared before the height is
    // computed; a width of 2^62 at scale 1 overflows and gets the "too large" message.
    if (__builtin_mul_overflow(scale, int64_t{kTilePixels}, &tile) ||
        __builtin_mul_overflow(width, tile, &pictureW) || pictureW > mode.w ||
        __builtin_mul_overflow(height, tile, &pictureH) || pictureH > mode.h)
        return "Window with given %s too large for the display";
    return nullptr;
}

void applyWindowChanges() {
    GraphicsState& g = gfx();
    WindowSettings& s = g.settings;
    // With nothing changed, only a recentre left pending by leaving letterbox is carried out.
    if (s.changes == 0) {
        if (s.recentre) {
            centreWindow(g);
            s.recentre = false;
        }
        return;
    }
    if (s.changes & WINDOW_TITLE) g.backend.setTitle(g.window, s.requested.title.c_str());
    if (s.changes & WINDOW_ICON) g.backend.setIcon(g.window, s.requested.iconImage.get());
    constexpr uint8_t kGeometry = WINDOW_WIDTH | WINDOW_HEIGHT | WINDOW_SCALE | WINDOW_LETTERBOX;
    // Bits can be set while the geometry is unchanged, e.g. width set to 20 and back to 16 in one
    // frame; then no window calls are made.
    if ((s.changes & kGeometry) && !sameGeometry(s.requested, s.applied)) applyGeometry(g);
    // Copying the whole config also moves title, icon path and icon surface into the applied copy.
    s.applied = s.requested;
    s.changes = 0;
}

} // namespace qm
