#pragma once
// Maps drawn in the Tiled editor, read from its JSON format (orthogonal, finite) into a
// MAP's size, canvas, background and physics values.
//
// Tile layers, after group layers are flattened in order and invisible ones skipped,
// become canvas layers: with k tile layers below the first object layer, tile layer i
// (0 the back) gets z = k - 1 - i, so layers above the first object layer are drawn in
// front of the actors; PARALLAX_SPEED is the layer's horizontal parallax in percent (a
// vertical parallax that differs is refused). A cell's three flip bits become the
// engine's transformation. The map's grid is the engine's 16-pixel one: a map tile of
// 32 x 32 covers 2 x 2 engine tiles, and a tile is placed with its bottom-left corner at
// its cell's, as the editor draws it. The tilesets (embedded, or .tsj files beside the
// map) belong to the map's canvas (tiled_tileset.h).
//
// Objects whose class (or type) is set are kept as instances for the launch to create;
// their custom properties become metadata.
#include <cstdint>
#include <string>
#include <vector>

#include "defs/color.h"

namespace qm {

struct Canvas;

// A custom property of an object, as its metadata takes it.
struct TiledProperty {
    std::string name;
    enum Kind { TEXT, NUMBER, BOOLEAN } kind = TEXT;
    std::string text;
    double number = 0;
};

// An object of an object layer that may become an actor instance.
struct TiledObject {
    std::string name;     // its name, or TILED_<MAP>_<id>
    std::string actor;    // its class (or type): the ACTOR it is an instance of, if any
    int32_t x = 0, y = 0; // world pixels of its top-left corner
    std::vector<TiledProperty> properties;
    std::string place; // "<file>: object <id>", for reports at launch
};

struct TiledMap {
    int32_t width = 0; // engine tiles
    int32_t height = 0;
    Color background; // backgroundcolor, when given
    bool hasGravity = false;
    int32_t gravity = 0;
    std::string cameraBounds;         // the rectangle text of cameraBounds, "" when not given
    std::string movementBounds;       // the same for movementBounds
    std::vector<TiledObject> objects; // in layer order, then object order
    std::vector<std::string> files;   // the map and tileset files read (game-relative)
};

// Reads path (game-relative) for the MAP named mapName: places its tiles into canvas
// (which receives the map's tilesets) and fills out. Reports are recoverable errors
// located in the file (tiled_json.h).
void tiledMapRead(const std::string& path, const std::string& mapName, Canvas& canvas,
                  TiledMap& out);
// The same for the text of a map file already read (its tilesets are still read from
// beside path).
void tiledMapReadText(const std::string& path, const std::string& text, const std::string& mapName,
                      Canvas& canvas, TiledMap& out);

} // namespace qm
