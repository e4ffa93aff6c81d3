/*
 * Builds the solidity table of a map from its canvas's tile placements and keeps it until the
 * canvas revision or the map size changes. make fills every cell with SOLIDITY_UNSET. It then
 * walks the placements, skipping layers that do not move with the world. Each covered cell is
 * raised to the placement tile's solidity where that is stronger.
 */
#include "world/map_solidity.h"

#include <algorithm>
#include <unordered_map>

#include "defs/transform.h"
#include "gfx/canvas.h"
#include "gfx/tileset.h"

namespace qm {
namespace {

// The tile of a kind, resolved by name without the drawing grid; null when it does not
// resolve.
const Tile* kindTile(const TileKind& kind) {
    if (kind.tile) return kind.tile;
    const Tile* tile = nullptr;
    // A nonzero result from resolveTileName means the name did not resolve, which gives null.
    return resolveTileName(kind.canvas, kind.name.c_str(), &tile) ? nullptr : tile;
}

bool movesWithWorld(const Canvas& canvas, int32_t z) {
    const CanvasLayer* layer = findLayerByZ(canvas, z);
    return layer && layer->parallaxSpeed == kDefaultParallaxSpeed;
}

void markPlacement(MapSolidity& solidity, const TilePlacement& placement, const Tile& tile) {
    int64_t width = tile.width;
    int64_t height = tile.height;
    // Example: a 2x3 tile turned a quarter at column 5, row -1 covers 3x2; clipped to the map,
    // that marks columns 5 to 7 of row 0 only.
    if (placement.transform & (TRANSFORM_QUARTER | TRANSFORM_THREE_QUARTERS))
        std::swap(width, height);
    const int64_t x0 = std::max<int64_t>(placement.column, 0);
    const int64_t y0 = std::max<int64_t>(placement.row, 0);
    const int64_t x1 = std::min<int64_t>(int64_t{placement.column} + width, solidity.width);
    const int64_t y1 = std::min<int64_t>(int64_t{placement.row} + height, solidity.height);
    for (int64_t y = y0; y < y1; ++y) {
        for (int64_t x = x0; x < x1; ++x) {
            uint8_t& cell = solidity.cells[static_cast<std::size_t>(y * solidity.width + x)];
            if (solidityStronger(tile.solidity, cell)) cell = static_cast<uint8_t>(tile.solidity);
        }
    }
}

void make(MapSolidity& solidity, const Canvas& canvas) {
    solidity.cells.assign(static_cast<std::size_t>(solidity.width) *
                              static_cast<std::size_t>(solidity.height),
                          SOLIDITY_UNSET);
    // Each kind is resolved once per make, null results included, so a name that does not resolve
    // is not looked up again.
    std::unordered_map<const TileKind*, const Tile*> tiles;
    for (const TilePlacement* placement : canvas.tiles.placements) {
        if (!movesWithWorld(canvas, placement->z)) continue;
        auto found = tiles.find(placement->kind);
        if (found == tiles.end())
            found = tiles.emplace(placement->kind, kindTile(*placement->kind)).first;
        if (found->second) markPlacement(solidity, *placement, *found->second);
    }
}

} // namespace

void mapSolidityRefresh(MapSolidity& solidity, const Canvas& canvas, int32_t width,
                        int32_t height) {
    // made is checked too, since a fresh table's zero revision and size could otherwise match the
    // canvas and skip the first make.
    if (solidity.made && solidity.revision == canvas.revision && solidity.width == width &&
        solidity.height == height)
        return;
    solidity.width = width;
    solidity.height = height;
    solidity.revision = canvas.revision;
    solidity.made = true;
    make(solidity, canvas);
}

SolidityView mapSolidityView(const MapSolidity& solidity) {
    // A table with zero cells gives the same empty view as one never made.
    if (!solidity.made || solidity.cells.empty()) return SolidityView{};
    return SolidityView{solidity.cells.data(), solidity.width, solidity.height};
}

} // namespace qm
