/*
 * Converts one Tiled tileset object into an engine Tileset. tiledTilesetRead first settles the
 * local id count, from a sheet's tilecount or from a collection's largest id, because every later
 * id is range-checked against it. readTiles then makes two passes over the tiles array: the first
 * collects the animated ids, so a frame can name the STILL_ picture of a tile listed after it, and
 * the second sets pictures, animations and solidity. The finished tileset goes through
 * tilesetFinish, with its reports prefixed by place.
 */
#include "world/tiled_tileset.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

#include "core/error.h"
#include "gfx/texture.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "C1E85B3F2D7A940";

// Upper bound for the cell width, height, margin and spacing that readSheet accepts.
constexpr int64_t kMostPixels = 1 << 14;
// Upper bound on the ids of an image collection.
constexpr int64_t kMostLocalIds = 1 << 28;

// Editor milliseconds as engine updates (60 a second), rounded, at least 1.
int32_t updatesOf(int64_t milliseconds) {
    // Example: 100 ms gives 6 updates, and 25 ms gives 1.5, which std::round takes away from zero
    // to 2. A frame of 5 ms gives 0.3, rounded to 0 and then raised to 1, so even a zero-duration
    // frame lasts one update.
    const double updates = std::round(static_cast<double>(milliseconds) * 60.0 / 1000.0);
    return updates < 1 ? 1 : static_cast<int32_t>(updates);
}

std::string tilePlace(const std::string& place, int64_t id) {
    return place + ": tile " + std::to_string(id);
}

std::string stillName(int64_t id) {
    return "STILL_" + std::to_string(id);
}

// The ids of the tiles that have an animation.
std::set<int64_t> animatedIds(const JsonValue& tiles, const std::string& place, int64_t count) {
    std::set<int64_t> ids;
    for (const JsonValue& tile : tiles.GetArray()) {
        const int64_t id = jsonInteger(tile, "id", place, 0, count - 1);
        // A tile counts as animated only when its animation array has at least one frame.
        if (!jsonArray(tile, "animation", tilePlace(place, id)).Empty()) ids.insert(id);
    }
    return ids;
}

void readSolidity(Tile& tile, const JsonValue& json, const std::string& place) {
    for (const JsonValue& property : jsonArray(json, "properties", place).GetArray()) {
        // Properties with other names are ignored, and each one named solidity is interpreted into
        // the tile, with any error prefixed by the tile's place.
        if (jsonString(property, "name", place) != "solidity") continue;
        const std::string value = jsonString(property, "value", place);
        FATAL_IN_CONTEXT((place + ": ").c_str(),
                         [&] { interpretSolidity(value.c_str(), tile.solidity); });
    }
}

void readAnimation(Tile& tile, const JsonValue& frames, const std::set<int64_t>& animated,
                   const std::string& place, int64_t count) {
    // The tile named by the bare id becomes the animation itself, which is why readTiles gives its
    // picture to STILL_<id> instead.
    tile.kind = TILE_ANIMATED;
    tile.sequence = animationSequenceCreate();
    for (const JsonValue& frame : frames.GetArray()) {
        const int64_t shown = jsonInteger(frame, "tileid", place, 0, count - 1);
        const int64_t duration = jsonInteger(frame, "duration", place, 0, INT32_MAX);
        AnimationElement element;
        // A frame showing an animated tile names that tile's STILL_ picture, since the bare number
        // would name the animation. With tile 5 animated and tile 4 static, a frame of tileid 5
        // becomes STILL_5 and a frame of tileid 4 becomes 4.
        element.name = animated.count(shown) ? stillName(shown) : std::to_string(shown);
        element.duration = updatesOf(duration);
        tile.sequence->elements.push_back(element);
    }
}

// The picture of tile id: its cell of the sheet, or its own image in a collection.
void setPicture(const Tileset& tileset, Tile& tile, const JsonValue& json, const std::string& file,
                const std::string& place, int64_t id) {
    tile.kind = TILE_STATIC;
    // In a sheet the picture is the cell with the tile's local id. An image collection instead
    // takes the tile's own image file from beside the tileset file.
    if (!tileset.sheet.path.empty()) {
        tile.cell = static_cast<int32_t>(id);
        return;
    }
    tile.texturePath = siblingPath(file, jsonString(json, "image", place));
}

void readTiles(Tileset& tileset, const JsonValue& tiles, const std::string& file,
               const std::string& place, int64_t count) {
    const std::set<int64_t> animated = animatedIds(tiles, place, count);
    for (const JsonValue& json : tiles.GetArray()) {
        const int64_t id = jsonInteger(json, "id", place, 0, count - 1);
        const std::string at = tilePlace(place, id);
        const std::string name = std::to_string(id);
        const bool isAnimated = animated.count(id) != 0;
        // In a sheet every tile has a picture, its cell, but a collection tile has one only when
        // its entry has an image member.
        const bool hasPicture = !tileset.sheet.path.empty() || jsonMember(json, "image");
        // A picture is set here only for animated tiles, on STILL_<id>, and for collection tiles,
        // on the tile named id. A static sheet tile gets only its solidity below.
        if (hasPicture && (isAnimated || tileset.sheet.path.empty()))
            setPicture(tileset,
                       tilesetTileNamed(tileset, isAnimated ? stillName(id).c_str() : name.c_str()),
                       json, file, at, id);
        Tile& tile = tilesetTileNamed(tileset, name.c_str());
        if (isAnimated) readAnimation(tile, jsonArray(json, "animation", at), animated, at, count);
        readSolidity(tile, json, at);
    }
}

// The largest id of an image collection, plus one.
int64_t collectionCount(const JsonValue& tiles, const std::string& place) {
    int64_t count = 0;
    for (const JsonValue& tile : tiles.GetArray())
        count = std::max(count, jsonInteger(tile, "id", place, 0, kMostLocalIds - 1) + 1);
    return count;
}

void readSheet(Tileset& tileset, const JsonValue& json, const std::string& file,
               const std::string& place, int64_t& count) {
    TileSheet& sheet = tileset.sheet;
    sheet.path = siblingPath(file, jsonString(json, "image", place));
    sheet.cellSize.x = static_cast<int32_t>(jsonInteger(json, "tilewidth", place, 1, kMostPixels));
    sheet.cellSize.y = static_cast<int32_t>(jsonInteger(json, "tileheight", place, 1, kMostPixels));
    const int64_t none = 0;
    // Margin and spacing default to 0 when absent, while tile width and height have no default and
    // must be at least 1.
    sheet.margin = static_cast<int32_t>(jsonInteger(json, "margin", place, 0, kMostPixels, &none));
    sheet.spacing =
        static_cast<int32_t>(jsonInteger(json, "spacing", place, 0, kMostPixels, &none));
    count = jsonInteger(json, "tilecount", place, 0, kMaxSheetFrames - kMaxTextureFrames);
    sheet.limit = static_cast<int32_t>(count);
}

} // namespace

std::unique_ptr<Tileset> tiledTilesetRead(const JsonValue& json, const std::string& file,
                                          const std::string& place, const std::string& name,
                                          int64_t& count) {
    auto tileset = std::make_unique<Tileset>();
    tileset->name = name;
    const JsonValue& tiles = jsonArray(json, "tiles", place);
    // A top-level image member alone decides between a sheet and an image collection.
    if (jsonMember(json, "image")) {
        readSheet(*tileset, json, file, place, count);
    } else {
        count = collectionCount(tiles, place);
    }
    // count must be set before this call, since every tile id and frame tileid is checked to lie
    // in 0 to count - 1.
    readTiles(*tileset, tiles, file, place, count);
    FATAL_IN_CONTEXT((place + ": ").c_str(), [&] { tilesetFinish(*tileset); });
    return tileset;
}

} // namespace qm
