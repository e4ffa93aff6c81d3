#pragma once
// Atlas pages: pictures packed into a few large textures, so that consecutive draws share a
// texture and the renderer can send them to the screen as one batch.
//
// A picture is packed when it is loaded, shelf by shelf, into an open page of the packing
// scope, with a transparent gutter of one pixel on its right and bottom so that no draw
// samples its neighbour. A page lives as long as the scope keeps it open or any texture
// frame drawn from it exists (frames hold it). The world closes the scope when a game
// launches and when it closes, so a game's pictures share pages only with each other and
// their pages go with the game's objects; COMMONS' pages live until shutdown. A picture
// larger than the largest page keeps a texture of its own, as does every picture while packing is
// off (--no-atlas, which draws the same pixels).
//
// Packing draws exactly what separate textures draw: a picture goes to a page of the pixel
// format and blend mode its own texture would have had (the software renderer blends
// half-transparent pixels by a rule that depends on the format), converted as its own
// texture would have been (a colour key becoming alpha 0).
#include <SDL.h>

#include <memory>
#include <vector>

namespace qm {

struct AtlasPage;

// What the renderer makes of pictures alike (same pixel format, colour key or not, blend
// mode): the texture format and blend mode their own texture would have.
struct AtlasKind {
    Uint32 surfaceFormat = SDL_PIXELFORMAT_UNKNOWN;
    bool colorKey = false;
    SDL_BlendMode surfaceBlend = SDL_BLENDMODE_NONE;
    Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
};

// Where pictures are packed now.
struct AtlasScope {
    // The open page of each kind (pixel format and blend mode): takes the next picture of
    // that kind that fits.
    std::vector<std::shared_ptr<AtlasPage>> pages;
    // Kinds already asked of the renderer, so that a probe texture is made once per kind of
    // picture, not once per picture.
    std::vector<AtlasKind> kinds;
    bool disabled = false; // every picture keeps its own texture
};

// Where a loaded picture is drawn from: a texture, the rectangle of it that holds the
// picture, and the owner that keeps the texture alive.
struct PackedPicture {
    SDL_Texture* texture = nullptr;
    SDL_Rect source{};
    std::shared_ptr<void> holder;
};

// Packs the surface into the scope's open page of its kind (a new one when it does not fit), or
// gives it a texture of its own when it is larger than a page or packing is off. A texture that
// cannot be made is the fatal report with SDL's message.
PackedPicture atlasPack(SDL_Renderer* renderer, AtlasScope& scope, SDL_Surface* surface);
// The open pages take no more pictures; each goes once no frame draws from it.
void atlasCloseScope(AtlasScope& scope);

// The side of the largest atlas page on this renderer: 2048, or less where the renderer's
// textures are smaller. A kind's first page is smaller and each next one doubles, so that a
// game with few pictures keeps small pages.
int atlasPageSize(SDL_Renderer* renderer);

} // namespace qm
