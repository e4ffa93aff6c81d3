#pragma once
// Texture sets loaded from image files, and the two drawing primitives every visible
// thing goes through: drawing one frame of a set, and filling the current area.
//
// A set holds its frames' textures (most of them pages shared with other pictures,
// atlas.h) and has a fixed capacity (at most 255 frames, or kMaxSheetFrames for a set
// that holds the cells of sheets). A sheet is loaded once as one picture; its cells are
// frames cut from that picture's texture, so a sheet costs one texture however many cells
// it has, packed or not. A frame without a
// texture is an empty frame: it has a size and can carry a background color but shows no
// image. Positions are game pixels relative to the current drawing area; they become
// window pixels through scale, the camera (weighted by parallax), the area's origin and,
// for pixel-resolution cameras, the scale grid.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "defs/color.h"
#include "defs/property_site.h"

namespace qm {

constexpr int32_t kUnspecifiedSize = INT32_MIN;
constexpr int32_t kMaxTextureFrames = 255;
// The frames a set may hold when most of them are cells of sheets.
constexpr int32_t kMaxSheetFrames = 1 << 16;

// Transform bits of a TextureRef (the transformation syntax of definitions).
enum TextureTransform : uint8_t {
    TRANSFORM_FLIP_VERTICAL = 1,
    TRANSFORM_FLIP_HORIZONTAL = 2,
    TRANSFORM_ROTATE_90 = 4,
    TRANSFORM_ROTATE_180 = 8,
    TRANSFORM_ROTATE_270 = 16,
};

struct TextureFrame {
    int32_t width = 0; // game pixels
    int32_t height = 0;
    SDL_Texture* texture = nullptr; // null for an empty frame; often an atlas page
    SDL_Rect source{};              // the picture's pixels in texture
    std::shared_ptr<void> holder;   // keeps texture alive (atlas.h)
};

struct TextureSet {
    int32_t capacity = 0;
    std::vector<TextureFrame> frames; // the used frames, at most capacity
};

struct TextureRef {
    TextureSet* set = nullptr;
    int32_t frame = 0;
    uint8_t transform = 0; // TextureTransform bits
};

struct DrawOptions {
    uint64_t repeat = 0; // 0 and 1 both draw one copy
    Color tint;          // modulates red, green and blue when present
    Color background;    // fills the destination first when present
};

// A capacity above most is fatal.
std::unique_ptr<TextureSet> textureSetCreate(int32_t capacity, int32_t most = kMaxTextureFrames);
// Adds a frame and returns its index. With a path (resolved against the running game's
// folder) the image is loaded and an unspecified size takes the image's; without one the
// frame is empty and needs both sizes. A picture that cannot be loaded is fatal, its message
// ending with the siteLine of where its path was written (loading is a group's finishing).
int32_t textureSetAdd(TextureSet& set, int32_t width, int32_t height, const char* path,
                      const PropertySite& site = {});

// Loads a whole picture (a sheet) as one frame that is drawn from nowhere itself: the
// source of textureSetAddCut.
TextureFrame texturePictureLoad(const char* path, const PropertySite& site = {});
// Adds a frame showing cut, a rectangle in the picture's own pixels (inside it), and
// returns its index; the frame shares the picture's texture.
int32_t textureSetAddCut(TextureSet& set, const TextureFrame& picture, const SDL_Rect& cut);

// Pictures loaded from now on go to a fresh atlas page: a game's pictures are packed apart
// from COMMONS' and from those of the game before.
void texturePackingClose();

void drawTextureFrame(const TextureRef& ref, const DrawOptions* options, int32_t x, int32_t y,
                      double parallax);
// Fills the whole current clip with the color, alpha blended.
void fillArea(const Color& color);

} // namespace qm
