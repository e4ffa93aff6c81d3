#pragma once
// Tiled tilesets as the engine's tilesets. A single-image tileset becomes a sheet (its tiles
// are the sheet's cells, by number); an image collection one picture per tile. A tile's
// "solidity" property gives its solidity; a tile animation becomes an animated tile of
// the same number, whose frames (durations in engine updates, at least 1) show the
// pictures of the tiles they name; an animated tile's own picture is then the tile
// "STILL_<id>". So the tile a map shows for local id n is always the tile named n.
#include <cstdint>
#include <memory>
#include <string>

#include "gfx/tileset.h"
#include "world/tiled_json.h"

namespace qm {

// The tiles of a tileset as global ids reach them.
struct TiledTilesetRange {
    int64_t firstGid = 0; // the id of local tile 0
    int64_t count = 0;    // local ids 0 to count - 1
    Tileset* tileset = nullptr;
};

// Reads the tileset object json of file (game-relative; images are beside it) into a
// finished tileset named name; count receives how many local ids it has. Reports are
// located at place ("<file>: tileset \"name\"", "...: tile 5").
std::unique_ptr<Tileset> tiledTilesetRead(const JsonValue& json, const std::string& file,
                                          const std::string& place, const std::string& name,
                                          int64_t& count);

} // namespace qm
