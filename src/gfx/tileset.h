#pragma once
// Tilesets: named collections of tiles, each a static picture loaded from an image file or
// an animation cycling through static tiles of the same tileset, each with a solidity that
// is stored but applied by no update.
//
// Lifetime: a tileset is created empty when its group starts, filled property by property
// (tilesetRead), finished once when the group ends (tilesetFinish) and released with the
// game's objects. Finishing loads one texture frame per static tile, resolves the
// sequences of animated tiles to tile positions and computes every size, so that drawing
// never looks a name up. The tile array does not change after finishing: canvases may keep
// pointers to tiles.
//
// Sheets: a tileset with a SHEET cuts tiles from that one picture, a grid of CELL_SIZE
// cells after MARGIN pixels at the picture's edges, SPACING pixels between cells; cells are
// numbered from 0 along the rows. A tile given a CELL shows that cell; every cell is also a
// tile named by its number, unless the author has given that name to a tile of another
// kind (a tile named by a number with only a SOLIDITY is that cell with that solidity).
// The picture is one texture and every cell a frame cut from it (texture.h).
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "defs/scalars.h"
#include "gfx/animation.h"
#include "gfx/texture.h"
#include "script/registry_ref.h"

namespace qm {

class PropertyPath;
struct ObjectHandlers;

enum Solidity : uint32_t {
    SOLIDITY_UNSET = 0,
    SOLIDITY_SOLID = 1,
    SOLIDITY_NONSOLID = 2,
    SOLIDITY_LIQUID = 3,
    SOLIDITY_PLATFORM = 4,
};

enum TileContent : uint32_t {
    TILE_UNSET = 0, // mentioned only with SOLIDITY: nothing to draw
    TILE_STATIC = 1,
    TILE_ANIMATED = 2,
};

struct Tileset;

struct Tile {
    std::string name;
    Tileset* tileset = nullptr; // its owner
    uint32_t solidity = SOLIDITY_UNSET;
    int32_t width = 0; // in tiles, computed at finish
    int32_t height = 0;
    uint32_t kind = TILE_UNSET;
    std::string texturePath;                 // static: the image ("" until given)
    PropertySite textureSite;                // where the image or the cell was named
    SequenceHandle sequence;                 // animated: the static tiles it shows
    int32_t textureWidth = kUnspecifiedSize; // static: game pixels, from the image
    int32_t textureHeight = kUnspecifiedSize;
    int32_t frame = kUnspecifiedSize; // static: frame in the tileset's texture set
    int32_t cell = kUnsetInteger;     // static: the cell of the sheet it shows, if any
    int32_t cellRow = kUnsetInteger;  // set when CELL gave (column,row): cell is the column
};

// The picture a tileset cuts its cells from.
struct TileSheet {
    std::string path;       // SHEET, "" for a tileset without a sheet
    PropertySite site;      // where SHEET was written
    IntPair cellSize;       // CELL_SIZE, game pixels
    int32_t margin = 0;     // MARGIN: pixels at the picture's edges before the first cells
    int32_t spacing = 0;    // SPACING: pixels between two cells
    int32_t columns = 0;    // computed at finish
    int32_t cells = 0;      // computed at finish (all of them unless limited)
    int32_t limit = -1;     // at most this many cells when not negative
    int32_t firstFrame = 0; // the frame of cell 0 in the texture set; cell i is frame + i
};

// Releasing a tileset releases its textures and its metadata table.
struct Tileset {
    Tileset() = default;
    Tileset(const Tileset&) = delete;
    Tileset& operator=(const Tileset&) = delete;

    std::string name;
    std::unique_ptr<TextureSet> textures; // one frame per static tile, made at finish
    uint32_t defaultSolidity = SOLIDITY_UNSET;
    std::vector<Tile> tiles;                            // in order of first mention
    std::unordered_map<std::string, int32_t> tileIndex; // name -> position in tiles
    TileSheet sheet;                                    // the sheet, when SHEET is given
    RegistryRef metadata;                               // the METADATA table, empty while none
};

// What to draw for a tile.
struct TileFrame {
    TextureSet* textures = nullptr;
    int32_t frame = 0;
};

// The solidity keywords; anything else is "Failed to interpret %s as solidity".
void interpretSolidity(const char* text, uint32_t& dest);

// Reads one tileset property whose key is at depth: METADATA, DEFAULT_SOLIDITY, or a tile
// name with a path, a TEXTURE_PATH, a SOLIDITY or sequence elements below it.
void tilesetRead(Tileset& tileset, PropertyPath& path, uint32_t depth);
// The tile of that name, added (empty) at its first mention.
Tile& tilesetTileNamed(Tileset& tileset, const char* name);
// Finishes the tileset (see the header comment); fatal errors for missing textures, bad
// sequences, more than 255 pictures, cells outside the sheet.
void tilesetFinish(Tileset& tileset);

// The tile of that name, or null.
Tile* tilesetFind(Tileset& tileset, const char* name);

// The frame to draw for the tile. A static tile answers its frame and leaves the state
// alone; an animated one advances the state by one looping update, or with absolute places
// it at its position, and answers the frame of the tile now shown. A tile of kind 0 is a
// fatal error without message.
TileFrame tileFrameQuery(const Tile& tile, AnimationState& state, bool absolute,
                         bool* isStatic = nullptr);

// The OBJECT TILESET entry of the object handler table.
extern const ObjectHandlers kTilesetObjectHandlers;

} // namespace qm
