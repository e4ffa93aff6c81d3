/*
 * Reads a MAP group into a MapDefinition through the kMapKeys table and finishes it. TILED imports
 * the size, the canvas contents and some values from a file, and it excludes DIMENSIONS and CANVAS
 * in either order. Finishing requires dimensions, fills defaults for gravity, bounds and
 * background, and turns bounds from tiles into pixels at 16 per tile. Copy and destroy handle the
 * canvas and metadata each definition owns.
 */
#include "world/map_definition.h"

#include "core/error.h"
#include "defs/key_table.h"
#include "defs/metadata.h"
#include "defs/value_messages.h"
#include "gfx/canvas.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "A3E81C5F07B94D2";

void excludeTiled(const MapDefinition& map) {
    if (!map.tiledFiles.empty()) RAISE(ERROR_RECOVERABLE, "TILED excludes DIMENSIONS and CANVAS");
}

void readMapDimensions(MapDefinition& map, PropertyPath& path, uint32_t depth) {
    excludeTiled(map);
    // The current size seeds readDimensions, so it sees any earlier value.
    IntPair size{map.width, map.height};
    readDimensions(path, depth, size);
    map.width = size.x;
    map.height = size.y;
}

void readGravity(MapDefinition& map, PropertyPath& path, uint32_t depth) {
    readInteger(path, depth, map.gravity);
}

// The rectangle syntax gives the corner and then the extent.
void readBounds(MapBounds& bounds, PropertyPath& path, uint32_t depth) {
    IntRect rect{bounds.x, bounds.y, bounds.width, bounds.height};
    readRectangle(path, depth, rect, true, true);
    // The rectangle's second pair is stored as width and height, and the bounds are marked given.
    bounds = MapBounds{rect.x1, rect.y1, rect.x2, rect.y2, true};
}

void readCameraBounds(MapDefinition& map, PropertyPath& path, uint32_t depth) {
    readBounds(map.cameraBounds, path, depth);
}

void readMovementBounds(MapDefinition& map, PropertyPath& path, uint32_t depth) {
    readBounds(map.movementBounds, path, depth);
}

void readBackground(MapDefinition& map, PropertyPath& path, uint32_t depth) {
    readColor(path, depth, map.background, false);
}

void readMapMetadata(MapDefinition& map, PropertyPath& path, uint32_t depth) {
    readMetadata(map.metadata, path, depth);
}

void readMapCanvas(MapDefinition& map, PropertyPath& path, uint32_t depth) {
    propertyKey(path, depth);
    // The key is consumed before the exclusion check; a later TILED is refused because canvasGiven
    // is set.
    excludeTiled(map);
    map.canvasGiven = true;
    canvasRead(*map.canvas, path, depth + 1);
}

// A value of the file that the group has given too: the group's stays.
template <class Apply> void fillFromFile(bool alreadySet, Apply apply) {
    // A value the group already gave wins over the file's; only a warning is issued.
    if (alreadySet) {
        warnOverwrite();
        return;
    }
    apply();
}

void fillBounds(MapBounds& bounds, const std::string& text) {
    // Empty text means the file gave no bounds, so nothing is filled or warned about.
    if (text.empty()) return;
    fillFromFile(bounds.given, [&] {
        IntRect rect;
        interpretRectangle(text.c_str(), rect, true, true);
        bounds = MapBounds{rect.x1, rect.y1, rect.x2, rect.y2, true};
    });
}

void applyTiledValues(MapDefinition& map, const TiledMap& tiled) {
    // Width and height come from the file unconditionally, since readTiled has already refused an
    // earlier DIMENSIONS.
    map.width = tiled.width;
    map.height = tiled.height;
    if (tiled.background.present)
        fillFromFile(map.background.present, [&] { map.background = tiled.background; });
    if (tiled.hasGravity)
        fillFromFile(map.gravity != kUnsetInteger, [&] { map.gravity = tiled.gravity; });
    fillBounds(map.cameraBounds, tiled.cameraBounds);
    fillBounds(map.movementBounds, tiled.movementBounds);
}

void readTiled(MapDefinition& map, PropertyPath& path, uint32_t depth) {
    const char* file = propertyValue(path, depth);
    // A second TILED key only warns; the first file's data stays.
    if (!map.tiledFiles.empty()) {
        warnOverwrite();
        return;
    }
    // DIMENSIONS before TILED is caught here, while DIMENSIONS after TILED is caught by
    // excludeTiled.
    if (map.width != kUnsetInteger || map.canvasGiven)
        RAISE(ERROR_RECOVERABLE, "TILED excludes DIMENSIONS and CANVAS");
    TiledMap tiled;
    tiledMapRead(file, map.name, *map.canvas, tiled);
    map.tiledFiles = std::move(tiled.files);
    map.tiledObjects = std::move(tiled.objects);
    applyTiledValues(map, tiled);
}

constexpr KeyReader<MapDefinition> kMapKeys[] = {
    {"TILED", readTiled},
    {"DIMENSIONS", readMapDimensions},
    {"GRAVITY", readGravity},
    {"CAMERA_BOUNDS", readCameraBounds},
    {"MOVEMENT_BOUNDS", readMovementBounds},
    {"CANVAS", readMapCanvas},
    {"BACKGROUND_COLOR", readBackground},
    {"METADATA", readMapMetadata},
};

bool isFinite(int32_t value) {
    return value != kRectanglePlusInfinity && value != kRectangleMinusInfinity;
}

int32_t tilesToPixels(int32_t tiles) {
    // The infinity markers pass through unchanged. Other values are multiplied as unsigned to
    // avoid signed overflow; for example, 3 tiles become 48 pixels.
    return isFinite(tiles) ? static_cast<int32_t>(static_cast<uint32_t>(tiles) * 16u) : tiles;
}

void finishBounds(MapBounds& bounds, const MapDefinition& map) {
    // Unset bounds cover the whole map. For a 20×10 map with no CAMERA_BOUNDS, the result is {0,
    // 0, 320, 160} in pixels.
    if (bounds.x == kUnsetInteger) bounds.x = 0;
    if (bounds.y == kUnsetInteger) bounds.y = 0;
    if (bounds.width == kUnsetInteger) bounds.width = map.width;
    if (bounds.height == kUnsetInteger) bounds.height = map.height;
    bounds = MapBounds{tilesToPixels(bounds.x), tilesToPixels(bounds.y),
                       tilesToPixels(bounds.width), tilesToPixels(bounds.height), bounds.given};
}

MapDefinition* makeMap(const GameObject& object, const char*) {
    return mapDefinitionCreate(object.name ? object.name : "");
}

void destroyMap(GameObject& object) {
    mapDefinitionDestroy(static_cast<MapDefinition*>(object.definition), false);
    object.definition = nullptr;
}

} // namespace

MapDefinition* mapDefinitionCreate(const char* name) {
    auto* map = new MapDefinition;
    map->name = name;
    map->canvas = canvasCreate(CANVAS_MAP);
    return map;
}

void mapDefinitionRead(MapDefinition& map, PropertyPath& path, uint32_t depth) {
    readKeyTable<MapDefinition>(kMapKeys, map, path, depth);
}

void mapDefinitionFinish(MapDefinition& map) {
    if (map.width == kUnsetInteger || map.height == kUnsetInteger)
        missingEssentialFor("dimensions");
    if (map.width > kMaxMapTiles || map.height > kMaxMapTiles)
        RAISE(ERROR_RECOVERABLE, "Map dimensions too large (>%d)", kMaxMapTiles);
    // A map without GRAVITY gets 0.
    if (map.gravity == kUnsetInteger) map.gravity = 0;
    finishBounds(map.cameraBounds, map);
    finishBounds(map.movementBounds, map);
    canvasFinish(*map.canvas);
    // A map without a background colour gets WHITE.
    if (!map.background.present) interpretColor("WHITE", map.background, false);
}

MapDefinition* mapDefinitionCopy(const MapDefinition& source, MapDefinition* destination) {
    // The copy goes into destination when one is given; the canvas is then copied separately and
    // the metadata table is emptied in the copy.
    MapDefinition* copy = destination ? destination : new MapDefinition;
    *copy = source;
    copy->canvas = canvasCopy(*source.canvas);
    copy->metadata.reset();
    return copy;
}

// With keepRecord, the definition is emptied but not deleted; destroyMap passes false, so it is
// deleted.
void mapDefinitionDestroy(MapDefinition* map, bool keepRecord) {
    if (!map) return;
    map->metadata.reset();
    if (map->canvas) canvasDestroy(map->canvas);
    map->canvas = nullptr;
    map->name.clear();
    if (!keepRecord) delete map;
}

const ObjectHandlers kMapObjectHandlers =
    definitionHandlers<MapDefinition, makeMap, mapDefinitionRead, mapDefinitionFinish,
                       destroyMap>();

} // namespace qm
