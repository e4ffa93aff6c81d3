#pragma once
// The data of a MAP object: the map's size in tiles, its gravity, the camera and movement
// bounds, its canvas of tile layers, its background color and its metadata.
//
// A map is created with every number unset; the MAP reader fills what the group gives and
// finishing completes it: the size is required (at most kMaxMapTiles per axis), gravity
// defaults to 0, bounds default to the whole map and are then converted from tiles to
// world pixels (infinite edges stay infinite), the canvas is finished and the background
// defaults to WHITE. Map instances and map stages work on copies (mapDefinitionCopy),
// which own their name and canvas but share no metadata.
//
// TILED reads a map file of the Tiled editor in place of DIMENSIONS and CANVAS (either
// with it is "TILED excludes DIMENSIONS and CANVAS" at the later line); the file's
// background and physics properties fill what the group has not given, and one given by
// both is "Overwriting existing value", the group's value winning.
#include <cstdint>
#include <string>
#include <vector>

#include "defs/color.h"
#include "defs/object_handlers.h"
#include "defs/scalars.h"
#include "script/registry_ref.h"
#include "world/tiled_map.h"

namespace qm {

struct Canvas;

constexpr int32_t kMaxMapTiles = 1024;

// x, y of the corner and the extent; kUnsetInteger until given, or an infinity marker.
struct MapBounds {
    int32_t x = kUnsetInteger;
    int32_t y = kUnsetInteger;
    int32_t width = kUnsetInteger;
    int32_t height = kUnsetInteger;
    bool given = false; // the MAP group gave the rectangle: only then does it limit anything
};

struct MapDefinition {
    std::string name;                      // the MAP object's name ("stage" for a table's map)
    int32_t width = kUnsetInteger;         // tiles
    int32_t height = kUnsetInteger;        // tiles
    int32_t gravity = kUnsetInteger;       // added to the vertical velocity of falling bodies
    MapBounds cameraBounds;                // tiles while read, world pixels once finished
    MapBounds movementBounds;              // the same
    Canvas* canvas = nullptr;              // the map's tile layers; owned
    Color background;                      // WHITE once finished when none was given
    UncopiedRef metadata;                  // the METADATA table, empty while none
    bool canvasGiven = false;              // the group has a CANVAS block
    std::vector<std::string> tiledFiles;   // TILED: the map and tileset files it was read from
    std::vector<TiledObject> tiledObjects; // TILED: objects that may become actor instances
};

// A new definition with every number unset, an empty canvas and no color.
MapDefinition* mapDefinitionCreate(const char* name);
// Reads one MAP property, its key at depth.
void mapDefinitionRead(MapDefinition& map, PropertyPath& path, uint32_t depth);
// Completes the map after its group (recoverable errors for a missing or too large size).
void mapDefinitionFinish(MapDefinition& map);
// A copy with its own name and canvas and no metadata; into destination when given,
// else into a new record, which is returned.
MapDefinition* mapDefinitionCopy(const MapDefinition& source, MapDefinition* destination);
// Releases the metadata, the canvas and the name, and the record unless keepRecord.
void mapDefinitionDestroy(MapDefinition* map, bool keepRecord);

// The MAP OBJECT entry of the handler table.
extern const ObjectHandlers kMapObjectHandlers;

} // namespace qm
