/*
 * Reads a tileset definition one property at a time, then, when finished, builds its texture set
 * and gives each tile a frame and a size. tilesetRead sends the keys of kTilesetKeys to their
 * readers and every other key to readTile. readTile creates tiles by name and makes each one
 * static (its own picture or a sheet cell) or animated (a sequence of other tiles). tilesetFinish
 * must follow all reading. It loads and cuts the sheet, names unclaimed cells, then finishes
 * static tiles before animated ones, which take their size from the first tile they show.
 * tileFrameQuery turns a tile and an animation state into a texture set and frame.
 */
#include "gfx/tileset.h"

#include <lua.hpp>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/error.h"
#include "defs/key_table.h"
#include "defs/metadata.h"
#include "defs/object_handlers.h"
#include "defs/property_path.h"
#include "defs/value_messages.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "B5FF0C224E810B5";

// The stored solidity is a word's position plus one, so SOLID becomes 1 and PLATFORM becomes 4.
// Reordering these words changes the stored values.
constexpr const char* kSolidityWords[] = {"SOLID", "NONSOLID", "LIQUID", "PLATFORM"};

constexpr int32_t kTilePixels = 16;

int32_t tilesCovering(int32_t pixels) {
    // Rounds up: 17 pixels cover 2 tiles, 16 cover 1, and 0 cover 0.
    return (pixels + kTilePixels - 1) / kTilePixels;
}

// ---------------------------------------------------------------------------------------
// Reading

void setTexturePath(Tile& tile, const char* path) {
    // A picture path and a cell exclude each other. Setting either one clears the other, so the
    // last one written wins.
    if (!tile.texturePath.empty() || tile.cell != kUnsetInteger) warnOverwrite();
    tile.kind = TILE_STATIC;
    tile.cell = kUnsetInteger;
    tile.texturePath = path;
    tile.textureSite = currentPropertySite();
}

// "n", the cell's number, or "(column,row)".
void setCell(Tile& tile, const char* text) {
    if (!tile.texturePath.empty() || tile.cell != kUnsetInteger) warnOverwrite();
    int32_t cell = kUnsetInteger;
    // "(3,2)" stores column 3 and row 2. A plain number clears the row and counts cells along the
    // rows of the sheet.
    if (text[0] == '(') {
        IntPair at;
        interpretPair(text, at);
        if (at.x < 0 || at.y < 0) failInterpretAs(text, "cell");
        cell = at.x;
        tile.cellRow = at.y;
    } else {
        interpretInteger(text, cell);
        if (cell < 0) failInterpretAs(text, "cell");
        tile.cellRow = kUnsetInteger;
    }
    tile.kind = TILE_STATIC;
    tile.texturePath.clear();
    tile.cell = cell;
    tile.textureSite = currentPropertySite();
}

void addSequenceElement(Tile& tile, PropertyPath& path, uint32_t depth) {
    // The sequence is created when the tile's first element arrives.
    if (!tile.sequence) tile.sequence = animationSequenceCreate();
    tile.kind = TILE_ANIMATED;
    readSequenceElement(*tile.sequence, path, depth);
}

// A property below a tile name at depth: "NAME: path", or a child at depth + 1. SOLIDITY
// never decides the kind; the first other property does, and fixes what later children
// may be.
void readTile(Tileset& tileset, PropertyPath& path, uint32_t depth) {
    // The first mention of a name creates its tile.
    Tile& tile = tilesetTileNamed(tileset, propertyKey(path, depth));
    bool hasChild = path.depth() > depth + 2;
    if (hasChild && std::strcmp(propertyKey(path, depth + 1), "SOLIDITY") == 0) {
        interpretSolidity(propertyValue(path, depth + 1), tile.solidity);
        return;
    }
    // Once a tile is animated, every child other than SOLIDITY is read as a sequence element,
    // TEXTURE_PATH and CELL included.
    if (tile.kind == TILE_ANIMATED) {
        addSequenceElement(tile, path, depth + 1);
        return;
    }
    if (!hasChild) {
        setTexturePath(tile, propertyValue(path, depth));
        return;
    }
    const char* child = propertyKey(path, depth + 1);
    if (std::strcmp(child, "TEXTURE_PATH") == 0) {
        setTexturePath(tile, propertyValue(path, depth + 1));
    } else if (std::strcmp(child, "CELL") == 0) {
        setCell(tile, propertyValue(path, depth + 1));
    } else if (tile.kind == TILE_STATIC) {
        failInterpret(child);
    } else {
        addSequenceElement(tile, path, depth + 1);
    }
}

void readDefaultSolidity(Tileset& tileset, PropertyPath& path, uint32_t depth) {
    interpretSolidity(propertyValue(path, depth), tileset.defaultSolidity);
}

void readTilesetMetadata(Tileset& tileset, PropertyPath& path, uint32_t depth) {
    readMetadata(tileset.metadata, path, depth);
}

void readSheet(Tileset& tileset, PropertyPath& path, uint32_t depth) {
    const char* text = propertyValue(path, depth);
    if (!tileset.sheet.path.empty()) warnOverwrite();
    tileset.sheet.path = text;
    tileset.sheet.site = currentPropertySite();
}

void readCellSize(Tileset& tileset, PropertyPath& path, uint32_t depth) {
    readDimensions(path, depth, tileset.sheet.cellSize);
}

// MARGIN and SPACING: pixels, 0 when not given.
void readSheetGap(int32_t& gap, const char* key, PropertyPath& path, uint32_t depth) {
    int32_t value = kUnsetInteger;
    readInteger(path, depth, value);
    // Negative gaps are rejected. A value that was never read stays at kUnsetInteger, which the
    // check treats as negative.
    if (value < 0) failInterpretAs(propertyValue(path, depth), key);
    gap = value;
}

// A key listed here is never read as a tile name: readTile sees only keys this table does not
// take.
constexpr KeyReader<Tileset> kTilesetKeys[] = {
    {"METADATA", readTilesetMetadata},
    {"DEFAULT_SOLIDITY", readDefaultSolidity},
    {"SHEET", readSheet},
    {"CELL_SIZE", readCellSize},
    {"MARGIN",
     [](Tileset& t, PropertyPath& p, uint32_t d) { readSheetGap(t.sheet.margin, "MARGIN", p, d); }},
    {"SPACING", [](Tileset& t, PropertyPath& p,
                   uint32_t d) { readSheetGap(t.sheet.spacing, "SPACING", p, d); }},
};

// ---------------------------------------------------------------------------------------
// Finishing

// The number of the cell a tile names, checked against the sheet.
int32_t cellOf(const Tileset& tileset, const Tile& tile) {
    const TileSheet& sheet = tileset.sheet;
    // Cell numbers are meaningful only against a SHEET.
    if (sheet.path.empty())
        FATAL("Tile %s in tileset %s names a cell without a SHEET%s", tile.name.c_str(),
              tileset.name.c_str(), siteLine(tile.textureSite).c_str());
    int64_t cell = tile.cell;
    if (tile.cellRow != kUnsetInteger)
        cell = tile.cell >= sheet.columns ? int64_t{sheet.cells}
                                          : int64_t{tile.cellRow} * sheet.columns + tile.cell;
    if (cell >= sheet.cells)
        FATAL("Cell of tile %s outside the %d cells of tileset %s%s", tile.name.c_str(),
              sheet.cells, tileset.name.c_str(), siteLine(tile.textureSite).c_str());
    return static_cast<int32_t>(cell);
}

void loadStaticTile(Tileset& tileset, Tile& tile) {
    if (tile.cell != kUnsetInteger) {
        // Cells occupy consecutive frames starting at firstFrame, as laid down by cutSheet.
        tile.frame = tileset.sheet.firstFrame + cellOf(tileset, tile);
    } else if (tile.texturePath.empty()) {
        FATAL("Tile %s in tileset %s is missing texture", tile.name.c_str(), tileset.name.c_str());
    } else {
        tile.frame = textureSetAdd(*tileset.textures, kUnspecifiedSize, kUnspecifiedSize,
                                   tile.texturePath.c_str(), tile.textureSite);
    }
    const TextureFrame& frame = tileset.textures->frames[static_cast<std::size_t>(tile.frame)];
    tile.textureWidth = frame.width;
    tile.textureHeight = frame.height;
    // A tile's size in tiles comes from its frame's pixel size, rounded up.
    tile.width = tilesCovering(frame.width);
    tile.height = tilesCovering(frame.height);
}

// Sequence elements of a tileset name static tiles of the same tileset.
int32_t staticTilePosition(const void* container, const AnimationElement& element) {
    const auto& tileset = *static_cast<const Tileset*>(container);
    const char* name = element.name.c_str();
    auto found = tileset.tileIndex.find(name);
    if (found == tileset.tileIndex.end())
        FATAL("Sequence element %s not found in tileset %s%s", name, tileset.name.c_str(),
              siteLine(element.site).c_str());
    // Sequences may show only static tiles, so a frame from a sequence never needs another
    // sequence resolved.
    if (tileset.tiles[static_cast<std::size_t>(found->second)].kind != TILE_STATIC)
        FATAL("Tile %s used in sequence of tileset %s not static%s", name, tileset.name.c_str(),
              siteLine(element.site).c_str());
    return found->second;
}

// How many cells of size cell, spaced by spacing, fit in extent after the margins.
int32_t cellsAlong(int32_t extent, int32_t cell, int32_t margin, int32_t spacing) {
    // One spacing is added back because n cells need only n - 1 gaps. With extent 100, cell 16,
    // margin 2 and spacing 1, the room is 97 and 97 / 17 gives 5 cells.
    int64_t room = int64_t{extent} - 2 * int64_t{margin} + spacing;
    return room <= 0 ? 0 : static_cast<int32_t>(room / (int64_t{cell} + spacing));
}

// The sheet's grid on the picture: its columns and its cells (no more than its limit).
void measureSheet(Tileset& tileset, const TextureFrame& picture) {
    TileSheet& sheet = tileset.sheet;
    const int32_t rows = cellsAlong(picture.height, sheet.cellSize.y, sheet.margin, sheet.spacing);
    sheet.columns = cellsAlong(picture.width, sheet.cellSize.x, sheet.margin, sheet.spacing);
    int64_t cells = int64_t{sheet.columns} * rows;
    // A negative limit means no limit.
    if (sheet.limit >= 0) cells = std::min<int64_t>(cells, sheet.limit);
    // The cap leaves kMaxTextureFrames frames of the set free for tiles with their own pictures.
    if (cells > kMaxSheetFrames - kMaxTextureFrames)
        FATAL("Sheet of tileset %s has more than %d cells", tileset.name.c_str(),
              kMaxSheetFrames - kMaxTextureFrames);
    sheet.cells = static_cast<int32_t>(cells);
}

// Cuts every cell as a frame, from the set's next frame on, along the rows.
void cutSheet(Tileset& tileset, const TextureFrame& picture) {
    TileSheet& sheet = tileset.sheet;
    const int32_t w = sheet.cellSize.x;
    const int32_t h = sheet.cellSize.y;
    // The set is created empty just before this, so the cells take frames from 0 upward.
    sheet.firstFrame = static_cast<int32_t>(tileset.textures->frames.size());
    for (int32_t i = 0; i < sheet.cells; ++i) {
        // Cells run row by row. With 4 columns, cell 6 is column 2 of row 1, at x = margin + 2 *
        // (w + spacing).
        const int32_t column = i % sheet.columns;
        const int32_t row = i / sheet.columns;
        textureSetAddCut(*tileset.textures, picture,
                         SDL_Rect{sheet.margin + column * (w + sheet.spacing),
                                  sheet.margin + row * (h + sheet.spacing), w, h});
    }
}

// Every cell is a tile of its number unless a tile of that name shows something else.
void nameCells(Tileset& tileset) {
    for (int32_t i = 0; i < tileset.sheet.cells; ++i) {
        // Cells are named "0", "1" and so on. A tile already given that name keeps whatever kind
        // it has; only a tile whose kind is unset becomes the cell.
        Tile& tile = tilesetTileNamed(tileset, std::to_string(i).c_str());
        if (tile.kind != TILE_UNSET) continue;
        tile.kind = TILE_STATIC;
        tile.cell = i;
    }
}

int32_t pictureTiles(const Tileset& tileset) {
    int32_t pictures = 0;
    for (const Tile& tile : tileset.tiles)
        pictures += tile.kind == TILE_STATIC && tile.cell == kUnsetInteger;
    return pictures;
}

// The texture set: the sheet's cells first, then one frame per tile with a picture of
// its own.
void makeTextures(Tileset& tileset) {
    if (tileset.sheet.path.empty()) {
        tileset.textures = textureSetCreate(pictureTiles(tileset));
        return;
    }
    // The CELL_SIZE check looks at its x only.
    if (tileset.sheet.cellSize.x == kUnsetInteger) missingEssentialFor("CELL_SIZE");
    const TextureFrame picture = texturePictureLoad(tileset.sheet.path.c_str(), tileset.sheet.site);
    measureSheet(tileset, picture);
    const int32_t pictures = pictureTiles(tileset);
    // More than kMaxTextureFrames tiles with pictures of their own is fatal when a sheet is used.
    if (pictures > kMaxTextureFrames) FATAL_BARE();
    tileset.textures = textureSetCreate(tileset.sheet.cells + pictures, kMaxSheetFrames);
    cutSheet(tileset, picture);
    nameCells(tileset);
}

void linkAnimatedTile(Tileset& tileset, Tile& tile) {
    validateSequence(*tile.sequence, &tileset, staticTilePosition);
    AnimationState fresh;
    // Advancing a fresh state once gives the first tile shown. That tile is static and already
    // finished, so its width and height are set.
    int32_t first = sequenceAdvance(*tile.sequence, fresh, false);
    const Tile& shown = tileset.tiles[static_cast<std::size_t>(first)];
    tile.width = shown.width;
    tile.height = shown.height;
}

} // namespace

void interpretSolidity(const char* text, uint32_t& dest) {
    // Writing a solidity twice warns, and the later word wins.
    if (dest != SOLIDITY_UNSET) warnOverwrite();
    for (std::size_t i = 0; i < std::size(kSolidityWords); ++i) {
        if (std::strcmp(text, kSolidityWords[i]) == 0) {
            dest = static_cast<uint32_t>(i + 1);
            return;
        }
    }
    failInterpretAs(text, "solidity");
}

void tilesetRead(Tileset& tileset, PropertyPath& path, uint32_t depth) {
    if (!tryKeyTable<Tileset>(kTilesetKeys, tileset, path, depth)) readTile(tileset, path, depth);
}

Tile& tilesetTileNamed(Tileset& tileset, const char* name) {
    // The index is the tiles' size before emplace_back, so it names the tile appended next.
    auto [entry, added] =
        tileset.tileIndex.try_emplace(name, static_cast<int32_t>(tileset.tiles.size()));
    if (added) {
        // Adding a tile may move the stored tiles, so a Tile reference taken earlier must not be
        // used after a call that adds a name.
        Tile& tile = tileset.tiles.emplace_back();
        tile.name = name;
        tile.tileset = &tileset;
    }
    return tileset.tiles[static_cast<std::size_t>(entry->second)];
}

void tilesetFinish(Tileset& tileset) {
    if (tileset.defaultSolidity == SOLIDITY_UNSET) tileset.defaultSolidity = SOLIDITY_NONSOLID;
    makeTextures(tileset);
    // Static tiles must be finished before any animated tile reads their sizes in the loop below.
    for (Tile& tile : tileset.tiles) {
        if (tile.kind != TILE_STATIC) continue;
        if (tile.solidity == SOLIDITY_UNSET) tile.solidity = tileset.defaultSolidity;
        loadStaticTile(tileset, tile);
    }
    for (Tile& tile : tileset.tiles) {
        if (tile.kind != TILE_ANIMATED) continue;
        if (tile.solidity == SOLIDITY_UNSET) tile.solidity = tileset.defaultSolidity;
        linkAnimatedTile(tileset, tile);
    }
}

Tile* tilesetFind(Tileset& tileset, const char* name) {
    auto found = tileset.tileIndex.find(name);
    if (found == tileset.tileIndex.end()) return nullptr;
    return &tileset.tiles[static_cast<std::size_t>(found->second)];
}

TileFrame tileFrameQuery(const Tile& tile, AnimationState& state, bool absolute, bool* isStatic) {
    if (isStatic) *isStatic = tile.kind == TILE_STATIC;
    const Tileset& tileset = *tile.tileset;
    if (tile.kind == TILE_STATIC) return {tileset.textures.get(), tile.frame};
    if (tile.kind != TILE_ANIMATED || !tile.sequence) FATAL_BARE();
    int32_t shown = 0;
    // An absolute query places the state by sequencePlace and reads the element there. Otherwise
    // the sequence advances from the state.
    if (absolute) {
        sequencePlace(*tile.sequence, state);
        shown = tile.sequence->elements[static_cast<std::size_t>(state.index)].value;
    } else {
        shown = sequenceAdvance(*tile.sequence, state, true);
    }
    if (shown < 0) FATAL_BARE();
    return {tileset.textures.get(), tileset.tiles[static_cast<std::size_t>(shown)].frame};
}

namespace {

// "tiles" of a tileset's element: a table with every tile name as a key (value true).
bool tilesetField(lua_State* L, GameObject& object, const char* key) {
    // Any other key returns false and is left to the remaining handlers.
    if (std::strcmp(key, "tiles") != 0) return false;
    const Tileset& tileset = *static_cast<const Tileset*>(object.definition);
    // The table is presized for one field per tile.
    lua_createtable(L, 0, static_cast<int>(tileset.tiles.size()));
    for (const Tile& tile : tileset.tiles) {
        lua_pushboolean(L, 1);
        lua_setfield(L, -2, tile.name.c_str());
    }
    return true;
}

} // namespace

const ObjectHandlers kTilesetObjectHandlers =
    definitionHandlers<Tileset, makeNamed<Tileset>, tilesetRead, tilesetFinish>(tilesetField);

} // namespace qm
