#include "gfx/atlas.h"

#include <algorithm>

#include "core/error.h"

namespace qm {

namespace {

constexpr SourceTag kSourceTag = "4A9E07C3B1D2F68";

constexpr int kLargestPage = 2048;
// A game with few pictures keeps small pages: the first page of a kind is this big, and
// each new page of the kind doubles up to the largest.
constexpr int kFirstPage = 512;
constexpr int kGutter = 1;

// A shelf packer: pictures go left to right along the current shelf, which is as tall as
// its tallest picture; a picture that does not fit the shelf's width opens the next shelf.
struct Shelf {
    int x = 0;      // where the next picture goes
    int y = 0;      // top of the shelf
    int height = 0; // of its tallest picture, gutter included
};

} // namespace

struct AtlasPage {
    SDL_Texture* texture = nullptr;
    Uint32 format = SDL_PIXELFORMAT_UNKNOWN;  // of the texture and of every picture on it
    SDL_BlendMode blend = SDL_BLENDMODE_NONE; // the texture's
    int size = 0;
    Shelf shelf;

    AtlasPage() = default;
    AtlasPage(const AtlasPage&) = delete;
    AtlasPage& operator=(const AtlasPage&) = delete;
    ~AtlasPage() { SDL_DestroyTexture(texture); }
};

namespace {

// The texture was made by SDL and is released with its last holder.
std::shared_ptr<void> holdTexture(SDL_Texture* texture) {
    return std::shared_ptr<void>(
        texture, [](void* held) { SDL_DestroyTexture(static_cast<SDL_Texture*>(held)); });
}

PackedPicture ownTexture(SDL_Renderer* renderer, SDL_Surface* surface) {
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    if (!texture) FATAL("%s", SDL_GetError());
    return PackedPicture{texture, SDL_Rect{0, 0, surface->w, surface->h}, holdTexture(texture)};
}

// The kind of page a picture goes to: what the renderer makes of it as a texture of its
// own, which SDL decides from the picture's format, colour key and blend mode (and, for a
// palette, from the palette's alpha). The first picture of each kind is probed with a
// texture and the answer kept for the rest; pictures with a palette are always probed.
void kindOf(SDL_Renderer* renderer, std::vector<AtlasKind>& known, SDL_Surface* surface,
            Uint32& format, SDL_BlendMode& blend) {
    AtlasKind key{surface->format->format, SDL_HasColorKey(surface) == SDL_TRUE};
    SDL_GetSurfaceBlendMode(surface, &key.surfaceBlend);
    bool cached = !SDL_ISPIXELFORMAT_INDEXED(key.surfaceFormat);
    for (const AtlasKind& kind : known) {
        if (cached && kind.surfaceFormat == key.surfaceFormat && kind.colorKey == key.colorKey &&
            kind.surfaceBlend == key.surfaceBlend) {
            format = kind.format;
            blend = kind.blend;
            return;
        }
    }
    SDL_Texture* probe = SDL_CreateTextureFromSurface(renderer, surface);
    if (!probe) FATAL("%s", SDL_GetError());
    SDL_QueryTexture(probe, &format, nullptr, nullptr, nullptr);
    SDL_GetTextureBlendMode(probe, &blend);
    SDL_DestroyTexture(probe);
    key.format = format;
    key.blend = blend;
    if (cached) known.push_back(key);
}

// Whether every pixel of the surface (in a format with an alpha channel) is fully opaque.
bool everyPixelOpaque(const SDL_Surface* surface) {
    const SDL_PixelFormat* f = surface->format;
    if (f->Amask == 0 || f->BytesPerPixel != 4) return false;
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x)
            if ((row[x] & f->Amask) != f->Amask) return false;
    }
    return true;
}

// A page starts with every pixel zero (transparent where the format has alpha).
std::shared_ptr<AtlasPage> newPage(SDL_Renderer* renderer, Uint32 format, SDL_BlendMode blend,
                                   int size) {
    auto page = std::make_shared<AtlasPage>();
    page->format = format;
    page->blend = blend;
    page->size = size;
    SDL_Surface* clear =
        SDL_CreateRGBSurfaceWithFormat(0, page->size, page->size, SDL_BITSPERPIXEL(format), format);
    if (!clear) FATAL("%s", SDL_GetError());
    page->texture =
        SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STATIC, page->size, page->size);
    bool made = page->texture &&
                SDL_UpdateTexture(page->texture, nullptr, clear->pixels, clear->pitch) == 0 &&
                SDL_SetTextureBlendMode(page->texture, blend) == 0;
    SDL_FreeSurface(clear);
    if (!made) FATAL("%s", SDL_GetError());
    return page;
}

// The scope's slot for the open page of that kind; empty while it has none.
std::shared_ptr<AtlasPage>& openPage(AtlasScope& scope, Uint32 format, SDL_BlendMode blend) {
    for (std::shared_ptr<AtlasPage>& page : scope.pages)
        if (page->format == format && page->blend == blend) return page;
    return scope.pages.emplace_back();
}

// The place of a w x h picture on the page, or false when the page is full.
bool findPlace(AtlasPage& page, int w, int h, SDL_Point& at) {
    Shelf& shelf = page.shelf;
    if (shelf.x + w > page.size) {
        shelf.y += shelf.height;
        shelf.x = 0;
        shelf.height = 0;
    }
    if (shelf.x + w > page.size || shelf.y + h > page.size) return false;
    at = SDL_Point{shelf.x, shelf.y};
    shelf.x += w + kGutter;
    shelf.height = std::max(shelf.height, h + kGutter);
    return true;
}

} // namespace

int atlasPageSize(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    int size = kLargestPage;
    if (info.max_texture_width > 0) size = std::min(size, info.max_texture_width);
    if (info.max_texture_height > 0) size = std::min(size, info.max_texture_height);
    return size;
}

PackedPicture atlasPack(SDL_Renderer* renderer, AtlasScope& scope, SDL_Surface* surface) {
    int w = surface->w;
    int h = surface->h;
    int most = atlasPageSize(renderer);
    if (scope.disabled || w > most || h > most) return ownTexture(renderer, surface);
    Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    kindOf(renderer, scope.kinds, surface, format, blend);
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> converted(
        SDL_ConvertSurfaceFormat(surface, format, 0), SDL_FreeSurface);
    if (!converted) FATAL("%s", SDL_GetError());
    // Blending a fully opaque picture gives its own pixels, so it goes to a page drawn
    // without blending, which renderers copy faster (GL ones skip reading what is behind).
    if (blend == SDL_BLENDMODE_BLEND && everyPixelOpaque(converted.get()))
        blend = SDL_BLENDMODE_NONE;
    std::shared_ptr<AtlasPage>& page = openPage(scope, format, blend);
    SDL_Point at{};
    if (!page || !findPlace(*page, w, h, at)) {
        int size = page ? page->size * 2 : kFirstPage;
        while (size < std::max(w, h))
            size *= 2;
        page = newPage(renderer, format, blend, std::min(size, most));
        if (!findPlace(*page, w, h, at)) FATAL_BARE();
    }
    SDL_Rect source{at.x, at.y, w, h};
    int updated = SDL_UpdateTexture(page->texture, &source, converted->pixels, converted->pitch);
    if (updated != 0) FATAL("%s", SDL_GetError());
    return PackedPicture{page->texture, source, page};
}

void atlasCloseScope(AtlasScope& scope) {
    scope.pages.clear();
}

} // namespace qm
