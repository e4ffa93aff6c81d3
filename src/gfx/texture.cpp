#include "gfx/texture.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/error.h"
#include "gfx/atlas.h"
#include "gfx/window.h"
#include "script/paths.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "C47A1E09D35B82F";

// The texture size allowed when the renderer states no limit of its own.
constexpr int kFallbackMaxTextureSize = 16384;

GraphicsState& gfx() {
    return graphicsState();
}

uint32_t bigEndian32(const unsigned char* bytes) {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 |
           uint32_t{bytes[3]};
}

// Width and height as a PNG file's header chunk states them (bytes 16 to 23); false for a
// file that does not open or does not begin like a PNG, which the image loader reports.
bool pngClaimedSize(const std::string& path, uint32_t& width, uint32_t& height) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file) return false;
    unsigned char head[24];
    size_t read = SDL_RWread(file, head, 1, sizeof head);
    SDL_RWclose(file);
    if (read != sizeof head || std::memcmp(head, kSignature, sizeof kSignature) != 0 ||
        std::memcmp(head + 12, "IHDR", 4) != 0)
        return false;
    width = bigEndian32(head + 16);
    height = bigEndian32(head + 20);
    return true;
}

// A picture the renderer could not hold is refused from its header: decoding takes memory
// and time by the size a file claims, not by its size on disk.
void requireFittingPicture(const std::string& path, const PropertySite& site) {
    uint32_t width = 0;
    uint32_t height = 0;
    if (!pngClaimedSize(path, width, height)) return;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(gfx().renderer, &info);
    int mostWidth = info.max_texture_width > 0 ? info.max_texture_width : kFallbackMaxTextureSize;
    int mostHeight =
        info.max_texture_height > 0 ? info.max_texture_height : kFallbackMaxTextureSize;
    if (width > static_cast<uint32_t>(mostWidth) || height > static_cast<uint32_t>(mostHeight))
        FATAL("Picture too large: %u x %u (at most %d x %d)%s", width, height, mostWidth,
              mostHeight, siteLine(site).c_str());
}

void loadPicture(const char* path, const PropertySite& site, TextureFrame& frame, int32_t& width,
                 int32_t& height) {
    std::string resolved = resolvePath(path);
    requireFittingPicture(resolved, site);
    SDL_Surface* surface = IMG_Load(resolved.c_str());
    if (!surface) FATAL("%s%s", SDL_GetError(), siteLine(site).c_str());
    struct SurfaceGuard {
        SDL_Surface* surface;
        ~SurfaceGuard() { SDL_FreeSurface(surface); }
    } guard{surface};
    PackedPicture picture = atlasPack(gfx().renderer, gfx().atlas, surface);
    frame.texture = picture.texture;
    frame.source = picture.source;
    frame.holder = std::move(picture.holder);
    if (width == kUnspecifiedSize) width = surface->w;
    if (height == kUnspecifiedSize) height = surface->h;
}

void fillRect(SDL_Renderer* renderer, const SDL_Rect& rect, const Color& color) {
    Uint8 r, g, b, a;
    SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a);
    SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
    SDL_RenderFillRect(renderer, &rect);
    SDL_SetRenderDrawColor(renderer, r, g, b, a);
}

// Where a frame drawn at game position (x, y) lands, in window pixels.
SDL_Point screenPosition(const GraphicsState& g, int32_t x, int32_t y, double parallax) {
    int32_t sx =
        static_cast<int32_t>(static_cast<double>(x) * g.scale - std::trunc(g.camera.x * parallax));
    int32_t sy =
        static_cast<int32_t>(static_cast<double>(y) * g.scale - std::trunc(g.camera.y * parallax));
    if (g.screen.cameraInEffect) {
        sx += g.camera.x;
        sy += g.camera.y;
    }
    sx += g.screen.area.x;
    sy += g.screen.area.y;
    if (g.camera.resolution == CAMERA_PIXELS) {
        sx = snapToMultiple(sx, g.scale);
        sy = snapToMultiple(sy, g.scale);
    }
    return SDL_Point{sx, sy};
}

struct Orientation {
    SDL_RendererFlip flip;
    double angle;
    SDL_Point centre;
};

// Quarter turns rotate about a centre chosen so the turned picture keeps its top-left
// corner where an unturned one would have it.
Orientation orientationOf(uint8_t transform, int w, int h) {
    Orientation o{SDL_FLIP_NONE, 0.0, SDL_Point{w / 2, h / 2}};
    if (transform & TRANSFORM_FLIP_VERTICAL)
        o.flip = SDL_FLIP_VERTICAL;
    else if (transform & TRANSFORM_FLIP_HORIZONTAL)
        o.flip = SDL_FLIP_HORIZONTAL;
    if (transform & TRANSFORM_ROTATE_90) {
        o.angle = 90.0;
        o.centre = SDL_Point{h / 2, h / 2};
    } else if (transform & TRANSFORM_ROTATE_180) {
        o.angle = 180.0;
    } else if (transform & TRANSFORM_ROTATE_270) {
        o.angle = 270.0;
        o.centre = SDL_Point{w / 2, w / 2};
    }
    return o;
}

// Whether a frame drawn into dest can change a pixel inside the renderer's clip (always,
// when no clip is set). Turned frames stay inside the square of the longer side from
// dest's corner (the turns' centres keep the top-left corner in place); one pixel more on
// every side allows for the rounding of the turn. What lies wholly outside the clip is not
// handed to the renderer at all, which would have drawn nothing of it.
bool reachesClip(const ScreenState& screen, const SDL_Rect& dest, uint8_t transform) {
    if (!screen.clipSet) return true;
    const PixelRect& c = screen.rendererClip;
    int64_t w = dest.w, h = dest.h, x = dest.x, y = dest.y;
    if (transform & (TRANSFORM_ROTATE_90 | TRANSFORM_ROTATE_180 | TRANSFORM_ROTATE_270)) {
        w = h = std::max(w, h) + 2;
        --x;
        --y;
    }
    return x < int64_t{c.x} + c.w && int64_t{c.x} < x + w && y < int64_t{c.y} + c.h &&
           int64_t{c.y} < y + h;
}

} // namespace

std::unique_ptr<TextureSet> textureSetCreate(int32_t capacity, int32_t most) {
    if (capacity < 0 || capacity > most) FATAL_BARE();
    auto set = std::make_unique<TextureSet>();
    set->capacity = capacity;
    set->frames.reserve(capacity);
    return set;
}

int32_t textureSetAdd(TextureSet& set, int32_t width, int32_t height, const char* path,
                      const PropertySite& site) {
    if ((width != kUnspecifiedSize && width < 1) || (height != kUnspecifiedSize && height < 1))
        FATAL("Invalid texture width or height");
    if (static_cast<int32_t>(set.frames.size()) >= set.capacity) FATAL_BARE();
    TextureFrame frame;
    if (path) {
        loadPicture(path, site, frame, width, height);
    } else if (width == kUnspecifiedSize || height == kUnspecifiedSize) {
        FATAL("Empty texture not provided dimensions");
    }
    frame.width = width;
    frame.height = height;
    set.frames.push_back(std::move(frame));
    return static_cast<int32_t>(set.frames.size() - 1);
}

TextureFrame texturePictureLoad(const char* path, const PropertySite& site) {
    TextureFrame picture;
    picture.width = kUnspecifiedSize;
    picture.height = kUnspecifiedSize;
    loadPicture(path, site, picture, picture.width, picture.height);
    return picture;
}

int32_t textureSetAddCut(TextureSet& set, const TextureFrame& picture, const SDL_Rect& cut) {
    const bool inside = cut.x >= 0 && cut.y >= 0 && cut.w >= 1 && cut.h >= 1 &&
                        cut.x + cut.w <= picture.width && cut.y + cut.h <= picture.height;
    if (static_cast<int32_t>(set.frames.size()) >= set.capacity || !inside) FATAL_BARE();
    TextureFrame frame;
    frame.width = cut.w;
    frame.height = cut.h;
    frame.texture = picture.texture;
    frame.source = SDL_Rect{picture.source.x + cut.x, picture.source.y + cut.y, cut.w, cut.h};
    frame.holder = picture.holder;
    set.frames.push_back(std::move(frame));
    return static_cast<int32_t>(set.frames.size() - 1);
}

void drawTextureFrame(const TextureRef& ref, const DrawOptions* options, int32_t x, int32_t y,
                      double parallax) {
    GraphicsState& g = gfx();
    SDL_Point at = screenPosition(g, x, y, parallax);
    if (!ref.set || ref.frame < 0 || ref.frame >= static_cast<int32_t>(ref.set->frames.size()))
        FATAL_BARE();
    const TextureFrame& frame = ref.set->frames[ref.frame];
    SDL_Rect dest{at.x, at.y, frame.width * g.scale, frame.height * g.scale};
    if (!reachesClip(g.screen, dest, ref.transform)) return;
    if (options && options->background.present) fillRect(g.renderer, dest, options->background);
    if (!frame.texture) return;
    bool tinted = options && options->tint.present;
    if (tinted)
        SDL_SetTextureColorMod(frame.texture, options->tint.r, options->tint.g, options->tint.b);
    Orientation o = orientationOf(ref.transform, dest.w, dest.h);
    // An unturned, unflipped frame takes the renderer's plain copy, which draws the same
    // pixels without the work of preparing a turn.
    bool plain = o.angle == 0.0 && o.flip == SDL_FLIP_NONE;
    uint64_t copies = options && options->repeat > 1 ? options->repeat : 1;
    for (uint64_t i = 0; i < copies; ++i) {
        if (plain)
            SDL_RenderCopy(g.renderer, frame.texture, &frame.source, &dest);
        else
            SDL_RenderCopyEx(g.renderer, frame.texture, &frame.source, &dest, o.angle, &o.centre,
                             o.flip);
    }
    if (tinted) SDL_SetTextureColorMod(frame.texture, 255, 255, 255);
}

void texturePackingClose() {
    atlasCloseScope(gfx().atlas);
}

void fillArea(const Color& color) {
    GraphicsState& g = gfx();
    const PixelRect& c = g.screen.clip;
    fillRect(g.renderer, SDL_Rect{c.x, c.y, c.w, c.h}, color);
}

} // namespace qm
