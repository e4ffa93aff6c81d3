// Scrolling: the engine's own per-frame cost of keeping a screen's visible tiles (the view
// update) and walking them in drawing order (both halves of the tree walk, with a visitor
// that only counts) on a 1024 x 1024 map beside a 64 x 64 one of the same tile density,
// with the same viewport, camera speed and number of frames. Building the grid is not
// timed. The cost per frame on the large map should stay within 1.1 times the small one's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench_objects.h"
#include "core/drawing_pools.h"
#include "defs/object_types.h"
#include "gfx/canvas.h"
#include "gfx/map_grid.h"
#include "gfx/tileset.h"
#include "gfx/window.h"

namespace {

constexpr int32_t kSmallMap = 64;
constexpr int32_t kLargeMap = 1024;
constexpr int32_t kKinds = 4;
constexpr int32_t kFramesPerIteration = 1000;
constexpr int32_t kViewWidth = 16 * 16 * 3; // the default window, in window pixels
constexpr int32_t kViewHeight = 14 * 16 * 3;
constexpr int32_t kSpeedX = 9; // window pixels per frame (3 game pixels at scale 3)
constexpr int32_t kSpeedY = 6;

struct Layer {
    const char* name;
    int32_t z;
    int32_t parallax;
};
constexpr Layer kLayers[] = {{"FAR", 1, 50}, {"GROUND", 0, 100}, {"FRONT", -1, 100}};

// A tileset "SCROLL" of four one-cell tiles whose frames have sizes but no pictures:
// the view update and the walk never touch textures.
void registerScrollTileset() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    drawingPoolsCreate(qm::drawingPoolSlotSizes());
    auto* tileset = new qm::Tileset;
    tileset->name = "SCROLL";
    tileset->textures = qm::textureSetCreate(kKinds);
    for (int32_t i = 0; i < kKinds; ++i) {
        qm::Tile& tile = tileset->tiles.emplace_back();
        tile.name = std::string(1, static_cast<char>('A' + i));
        tile.tileset = tileset;
        tile.width = tile.height = 1;
        tile.kind = qm::TILE_STATIC;
        tile.textureWidth = tile.textureHeight = 16;
        tile.frame = qm::textureSetAdd(*tileset->textures, 16, 16, nullptr);
        tileset->tileIndex.emplace(tile.name, i);
    }
    qm::bench::registerGlobalObject(qm::CONCRETE_TILESET, "SCROLL", tileset);
    qm::graphicsState().scale = 3;
    qm::graphicsState().screen.drawable = true;
}

// Whether a layer has a tile in a cell: a fixed hash, so a quarter of the cells of every
// layer hold one, spread the same way on both maps.
uint32_t cellHash(int32_t x, int32_t y, int32_t layer) {
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                 static_cast<uint32_t>(layer) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

struct ScrollMap {
    qm::Canvas* canvas = nullptr;
    qm::MapGrid grid;
    int32_t size;

    explicit ScrollMap(int32_t tiles) : size(tiles) {
        registerScrollTileset();
        canvas = qm::canvasCreate(qm::CANVAS_MAP);
        const char* names[kKinds] = {"SCROLL A", "SCROLL B", "SCROLL C", "SCROLL D"};
        qm::TileKind* kinds[kKinds];
        for (int32_t i = 0; i < kKinds; ++i)
            kinds[i] = qm::findOrAddKind(*canvas, names[i]);
        for (int32_t l = 0; l < 3; ++l) {
            qm::addLayer(*canvas, kLayers[l].name, kLayers[l].z, kLayers[l].parallax);
            for (int32_t y = 0; y < tiles; ++y) {
                for (int32_t x = 0; x < tiles; ++x) {
                    uint32_t h = cellHash(x, y, l);
                    if (h % 4 != 0) continue;
                    qm::appendPlacement(*canvas, kinds[(h >> 8) % kKinds], x, y, nullptr, nullptr,
                                        kLayers[l].z, 0);
                }
            }
        }
        qm::canvasFinish(*canvas);
        qm::mapGridBuild(grid, *canvas, tiles, tiles);
    }
    ~ScrollMap() {
        qm::mapGridDestroy(grid);
        qm::canvasDestroy(canvas);
    }
};

// A triangle wave: the camera runs across the map and back at constant speed.
int32_t bounce(int64_t travelled, int32_t range) {
    int64_t period = 2 * static_cast<int64_t>(range);
    int64_t at = travelled % period;
    return static_cast<int32_t>(at <= range ? at : period - at);
}

void countItem(qm::DrawItem*, uint64_t, void* context) {
    ++*static_cast<uint64_t*>(context);
}

void scroll(benchmark::State& state, int32_t tiles) {
    ScrollMap map(tiles);
    const int32_t rangeX = tiles * 48 - kViewWidth;
    const int32_t rangeY = tiles * 48 - kViewHeight;
    int64_t frame = 0;
    uint64_t drawn = 0;
    for (auto _ : state) {
        for (int32_t i = 0; i < kFramesPerIteration; ++i, ++frame) {
            qm::MapViewWindow window{bounce(frame * kSpeedX, rangeX),
                                     bounce(frame * kSpeedY, rangeY), kViewWidth, kViewHeight};
            qm::mapViewUpdateAt(map.grid, 0, window);
            qm::DrawTree& tree = qm::findScreenView(map.grid, 0)->tree;
            qm::drawTreeWalk(tree, true, countItem, &drawn);
            qm::drawTreeWalk(tree, false, countItem, &drawn);
        }
    }
    benchmark::DoNotOptimize(drawn);
    state.counters["frames"] = static_cast<double>(frame);
    state.counters["items_per_frame"] = static_cast<double>(drawn) / static_cast<double>(frame);
}

void BM_ScrollSmallMap(benchmark::State& state) {
    scroll(state, kSmallMap);
}
BENCHMARK(BM_ScrollSmallMap)->Unit(benchmark::kMicrosecond);

void BM_ScrollLargeMap(benchmark::State& state) {
    scroll(state, kLargeMap);
}
BENCHMARK(BM_ScrollLargeMap)->Unit(benchmark::kMicrosecond);

} // namespace
