#include "gfx/tileset.h"

#include <lua.hpp>

#include <cstring>

#include "core/error.h"
#include "defs/key_table.h"
#include "defs/metadata.h"
#include "defs/object_handlers.h"
#include "defs/property_path.h"
#include "defs/value_messages.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "B5FF0C224E810B5";

constexpr const char* kSolidityWords[] = {"SOLID", "NONSOLID", "LIQUID", "PLATFORM"};

constexpr int32_t kTilePixels = 16;

int32_t tilesCovering(int32_t pixels) {
    return (pixels + kTilePixels - 1) / kTilePixels;
}

// ---------------------------------------------------------------------------------------
// Reading

Tile& tileNamed(Tileset& tileset, const char* name) {
    auto [entry, added] =
        tileset.tileIndex.try_emplace(name, static_cast<int32_t>(tileset.tiles.size()));
    if (added) {
        Tile& tile = tileset.tiles.emplace_back();
        tile.name = name;
        tile.tileset = &tileset;
    }
    return tileset.tiles[static_cast<std::size_t>(entry->second)];
}

void setTexturePath(Tile& tile, const char* path) {
    if (!tile.texturePath.empty()) warnOverwrite();
    tile.kind = TILE_STATIC;
    tile.texturePath = path;
}

void addSequenceElement(Tile& tile, PropertyPath& path, uint32_t depth) {
    if (!tile.sequence) tile.sequence = animationSequenceCreate();
    tile.kind = TILE_ANIMATED;
    readSequenceElement(*tile.sequence, path, depth);
}

// A property below a tile name at depth: "NAME: path", or a child at depth + 1. SOLIDITY
// never decides the kind; the first other property does, and fixes what later children
// may be.
void readTile(Tileset& tileset, PropertyPath& path, uint32_t depth) {
    Tile& tile = tileNamed(tileset, propertyKey(path, depth));
    bool hasChild = path.depth() > depth + 2;
    if (hasChild && std::strcmp(propertyKey(path, depth + 1), "SOLIDITY") == 0) {
        interpretSolidity(propertyValue(path, depth + 1), tile.solidity);
        return;
    }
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

constexpr KeyReader<Tileset> kTilesetKeys[] = {
    {"METADATA", readTilesetMetadata},
    {"DEFAULT_SOLIDITY", readDefaultSolidity},
};

// ---------------------------------------------------------------------------------------
// Finishing

void loadStaticTile(Tileset& tileset, Tile& tile) {
    if (tile.texturePath.empty())
        FATAL("Tile %s in tileset %s is missing texture", tile.name.c_str(), tileset.name.c_str());
    tile.frame = textureSetAdd(*tileset.textures, kUnspecifiedSize, kUnspecifiedSize,
                               tile.texturePath.c_str());
    const TextureFrame& frame = tileset.textures->frames[static_cast<std::size_t>(tile.frame)];
    tile.textureWidth = frame.width;
    tile.textureHeight = frame.height;
    tile.width = tilesCovering(frame.width);
    tile.height = tilesCovering(frame.height);
}

// Sequence elements of a tileset name static tiles of the same tileset.
int32_t staticTilePosition(const void* container, const char* name) {
    const auto& tileset = *static_cast<const Tileset*>(container);
    auto found = tileset.tileIndex.find(name);
    if (found == tileset.tileIndex.end())
        FATAL("Sequence element %s not found in tileset %s", name, tileset.name.c_str());
    if (tileset.tiles[static_cast<std::size_t>(found->second)].kind != TILE_STATIC)
        FATAL("Tile %s used in sequence of tileset %s not static", name, tileset.name.c_str());
    return found->second;
}

void linkAnimatedTile(Tileset& tileset, Tile& tile) {
    validateSequence(*tile.sequence, &tileset, staticTilePosition);
    AnimationState fresh;
    int32_t first = sequenceAdvance(*tile.sequence, fresh, false);
    const Tile& shown = tileset.tiles[static_cast<std::size_t>(first)];
    tile.width = shown.width;
    tile.height = shown.height;
}

} // namespace

void interpretSolidity(const char* text, uint32_t& dest) {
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

void tilesetFinish(Tileset& tileset) {
    if (tileset.defaultSolidity == SOLIDITY_UNSET) tileset.defaultSolidity = SOLIDITY_NONSOLID;
    int32_t statics = 0;
    for (const Tile& tile : tileset.tiles)
        statics += tile.kind == TILE_STATIC;
    tileset.textures = textureSetCreate(statics);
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
    if (std::strcmp(key, "tiles") != 0) return false;
    const Tileset& tileset = *static_cast<const Tileset*>(object.definition);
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
