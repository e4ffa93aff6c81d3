#pragma once
// The solidity of every cell of a map, as its bodies collide with it.
//
// A cell's solidity is the strongest among the tiles placed over it on the layers that move
// with the world (parallax 100): SOLID, then PLATFORM, then LIQUID, then NONSOLID. A tile
// covers the cells its size in tiles covers (turned a quarter when its transform says so);
// an animated tile counts with its own solidity, never its current frame's, and a name
// that does not resolve to a tile counts as nothing.
//
// The table belongs to the map instance and lives apart from its drawing grid, so bodies
// collide in every map whether anyone looks at it or not. It is made again only when the
// canvas reports a change (its revision) or the map's size changes, and only for a map
// that holds a body.
#include <cstdint>
#include <vector>

#include "world/actors/body.h"

namespace qm {

struct Canvas;

struct MapSolidity {
    std::vector<uint8_t> cells; // width x height solidity codes, row by row
    int32_t width = 0;          // in tiles, of the map when made
    int32_t height = 0;
    uint32_t revision = 0; // the canvas's revision when made
    bool made = false;     // made at least once
};

// Brings the table up to date with the canvas and the map's size.
void mapSolidityRefresh(MapSolidity& solidity, const Canvas& canvas, int32_t width, int32_t height);

// The view bodies read.
SolidityView mapSolidityView(const MapSolidity& solidity);

} // namespace qm
