#include "world/map_definition.h"

#include "core/error.h"
#include "defs/key_table.h"
#include "defs/metadata.h"
#include "gfx/canvas.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "A3E81C5F07B94D2";

void readMapDimensions(MapDefinition& map, PropertyPath& path, uint32_t depth) {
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
    canvasRead(*map.canvas, path, depth + 1);
}

constexpr KeyReader<MapDefinition> kMapKeys[] = {
    {"DIMENSIONS", readMapDimensions},   {"GRAVITY", readGravity},
    {"CAMERA_BOUNDS", readCameraBounds}, {"MOVEMENT_BOUNDS", readMovementBounds},
    {"CANVAS", readMapCanvas},           {"BACKGROUND_COLOR", readBackground},
    {"METADATA", readMapMetadata},
};

bool isFinite(int32_t value) {
    return value != kRectanglePlusInfinity && value != kRectangleMinusInfinity;
}

int32_t tilesToPixels(int32_t tiles) {
    return isFinite(tiles) ? static_cast<int32_t>(static_cast<uint32_t>(tiles) * 16u) : tiles;
}

void finishBounds(MapBounds& bounds, const MapDefinition& map) {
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
    if (map.gravity == kUnsetInteger) map.gravity = 0;
    finishBounds(map.cameraBounds, map);
    finishBounds(map.movementBounds, map);
    canvasFinish(*map.canvas);
    if (!map.background.present) interpretColor("WHITE", map.background, false);
}

MapDefinition* mapDefinitionCopy(const MapDefinition& source, MapDefinition* destination) {
    MapDefinition* copy = destination ? destination : new MapDefinition;
    *copy = source;
    copy->canvas = canvasCopy(*source.canvas);
    copy->metadata.reset();
    return copy;
}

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
