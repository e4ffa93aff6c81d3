#pragma once
// The cells of a Tiled tile layer: its "data" as an array of numbers (CSV in the editor) or
// as base64 text of little-endian 32-bit numbers, uncompressed, zlib or gzip. Each number
// is a global tile id with the three flip bits on top.
#include <cstdint>
#include <string>
#include <vector>

#include "world/tiled_json.h"

namespace qm {

// The flip bits of a global tile id.
constexpr uint32_t kTiledFlipHorizontal = 0x80000000u;
constexpr uint32_t kTiledFlipVertical = 0x40000000u;
constexpr uint32_t kTiledFlipDiagonal = 0x20000000u;
constexpr uint32_t kTiledFlipBits = 0xE0000000u; // (a fourth, hexagonal bit is refused)
constexpr uint32_t kTiledRotatedHexagonal = 0x10000000u;

// Exactly cells numbers, or a located report ("<place>: ..."): zstd compression, base64 that
// is not, data that does not inflate, a count that is not the layer's width x height.
std::vector<uint32_t> tiledLayerCells(const JsonValue& layer, int64_t cells,
                                      const std::string& place);

// The engine's transformation for the flip bits of a global tile id: the editor turns the
// picture over its diagonal first, then flips it horizontally, then vertically.
uint32_t tiledTransform(uint32_t gid);

} // namespace qm
