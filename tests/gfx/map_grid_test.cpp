// Map grids and MENU canvases on software-rendered frames: positions, parallax, the two
// passes around the actors, transforms, repeated placements, and the visible-tile sets
// kept per screen as the camera walks.
#include "gfx/map_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>

#include "defs/transform.h"
#include "gfx/canvas_fixture.h"
#include "gfx/screen.h"
#include "gfx/tileset.h"
#include "gfx/window.h"

namespace qm::test {
namespace {

using MapGridTest = CanvasTest;

TEST_F(MapGridTest, ATileIsDrawnAtItsCellTimesTheTileSizeAndScale) {
    ASSERT_EQ(readCanvas(CANVAS_MAP, "    TILES:\n        T RED: (3,2,0)\n"), std::nullopt);
    buildGrid(20, 20);
    beginScreen(0, 0);
    drawMap();
    // Column 3, row 2: game pixel (48, 32), window pixel (144, 96), 48 x 48 pixels.
    EXPECT_EQ(pixelAt(144, 96), kRed);
    EXPECT_EQ(pixelAt(144 + 47, 96 + 47), kRed);
    EXPECT_EQ(pixelAt(143, 96), kBlack);
    EXPECT_EQ(pixelAt(144, 95), kBlack);
    EXPECT_EQ(pixelAt(144 + 48, 96), kBlack);
    EXPECT_EQ(pixelAt(144, 96 + 48), kBlack);
}

TEST_F(MapGridTest, ParallaxLayersMoveByTheirShareOfTheCameraOffset) {
    ASSERT_EQ(readCanvas(CANVAS_MAP, "    TILES:\n"
                                     "        T RED: (5,0,0)\n"
                                     "        T GREEN: (5,2,1) (22,4,1)\n"
                                     "    LAYERS:\n"
                                     "        FAR:\n"
                                     "            Z: 1\n"
                                     "            PARALLAX_SPEED: 50\n"),
              std::nullopt);
    buildGrid(60, 20);
    struct Case {
        int32_t camera;
        int32_t redX, greenX; // window x of the tiles at column 5
    } const cases[] = {
        {0, 240, 240},
        {96, 240 - 96, 240 - 48},
        {100, 240 - 100, 240 - 50},
        {-30, 240 + 30, 240 + 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.camera);
        beginScreen(c.camera, 0);
        drawMap();
        EXPECT_EQ(pixelAt(c.redX, 1), kRed);
        EXPECT_EQ(pixelAt(c.redX - 1, 1), kBlack);
        EXPECT_EQ(pixelAt(c.greenX, 97), kGreen);
        EXPECT_EQ(pixelAt(c.greenX - 1, 97), kBlack);
    }
    // 40 cells to the right, the half-speed layer shows the cells from column 20: the tile
    // at column 22 is at game x 352, drawn at 352 x 3 - 1920 / 2.
    beginScreen(40 * kCell, 0);
    const ScreenView* view = findScreenView(grid_, 0);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->layers.size(), 2u);
    EXPECT_EQ(view->layers[0].z, 1);
    EXPECT_EQ(view->layers[0].rect.x0, 20);
    EXPECT_EQ(view->layers[1].rect.x0, 40);
    drawMap();
    EXPECT_EQ(pixelAt(22 * kCell - 20 * kCell, 4 * kCell), kGreen);
}

TEST_F(MapGridTest, PositiveZIsBehindTheActorsAndNegativeZInFront) {
    // Created front to back, so creation order is not what orders the drawing.
    ASSERT_EQ(readCanvas(CANVAS_MAP, "    TILES:\n"
                                     "        T CORNER: (1,1,-1)\n"
                                     "        T TOP: (1,1,0)\n"
                                     "        T RED: (1,1,1)\n"),
              std::nullopt);
    buildGrid(8, 8);
    beginScreen(0, 0);
    // The actors cover the right half of the tile.
    const SDL_Rect actors{kCell + kCell / 2, kCell, kCell / 2, kCell};
    drawMap(&actors);
    // z 1 red everywhere; z 0 green over the top half; the actors over the right half;
    // z -1 white over the bottom-right quarter.
    expectQuadrants(kCell, kCell, kGreen, kBlue, kRed, kWhite);
}

TEST_F(MapGridTest, TransformsFlipAndTurnTheTile) {
    ASSERT_EQ(readCanvas(CANVAS_MAP, "    TILES:\n"
                                     "        T QUAD: (0,0,0) (2,0,0,VF) (4,0,0,HF) (6,0,0,QR)"
                                     " (8,0,0,HR) (10,0,0,TQR)\n"),
              std::nullopt);
    buildGrid(16, 4);
    beginScreen(0, 0);
    drawMap();
    // The picture: red green / blue white. Turns are clockwise.
    expectQuadrants(0 * kCell, 0, kRed, kGreen, kBlue, kWhite);
    expectQuadrants(2 * kCell, 0, kBlue, kWhite, kRed, kGreen);
    expectQuadrants(4 * kCell, 0, kGreen, kRed, kWhite, kBlue);
    expectQuadrants(6 * kCell, 0, kBlue, kRed, kWhite, kGreen);
    expectQuadrants(8 * kCell, 0, kWhite, kBlue, kGreen, kRed);
    expectQuadrants(10 * kCell, 0, kGreen, kWhite, kRed, kBlue);
}

// One channel of white at alpha 128 blended n times over black: c = c + (255 - c) a.
int blendedTimes(int n) {
    double c = 0;
    for (int i = 0; i < n; ++i)
        c += (255 - c) * (128.0 / 255.0);
    return static_cast<int>(c + 0.5);
}

TEST_F(MapGridTest, IdenticalPlacementsAreEachDrawn) {
    ASSERT_EQ(readCanvas(CANVAS_MAP, "    TILES:\n        T HALF: (0,0,0) (0,0,0) (2,0,0)\n"),
              std::nullopt);
    buildGrid(4, 4);
    beginScreen(0, 0);
    drawMap();
    const int twice = static_cast<int>(pixelAt(10, 10) & 0xFF);
    const int once = static_cast<int>(pixelAt(2 * kCell + 10, 10) & 0xFF);
    EXPECT_NEAR(once, blendedTimes(1), 2);
    EXPECT_NEAR(twice, blendedTimes(2), 2);
}

TEST_F(MapGridTest, MenuCanvasDrawsInsideItsViewportFrame) {
    ASSERT_EQ(readCanvas(CANVAS_MENU, "    TILES:\n"
                                      "        T RED: (2 TILES,1 TILE + 4 PIXELS,0)\n"
                                      "        T GREEN: (0 PIXELS,0 PIXELS,-1)\n"
                                      "        T: (180 SLICES,0 PIXELS,0) (12 TILES,0 PIXELS,0)\n"),
              std::nullopt);
    canvasAttach(*canvas_, nullptr);
    const FrameEdges frame{96, 48, 96 + 600, 48 + 400};
    auto drawMenu = [&] {
        beginDrawFrame();
        clear();
        pushViewport(this, frame);
        canvasDraw(*canvas_, 1);
        canvasDraw(*canvas_, 0);
        popViewport(this);
    };
    drawMenu();
    // (2 tiles, 20 pixels) from the frame's origin.
    EXPECT_EQ(pixelAt(96 + 2 * kCell, 48 + 20 * kScale), kRed);
    EXPECT_EQ(pixelAt(96 + 2 * kCell - 1, 48 + 20 * kScale), kBlack);
    EXPECT_EQ(pixelAt(96, 48), kGreen);
    EXPECT_EQ(pixelAt(95, 47), kBlack);
    // 180 slices of the 768-pixel window: 384 window pixels.
    EXPECT_EQ(pixelAt(96 + 384, 48), kBlue);
    EXPECT_EQ(pixelAt(96 + 383, 48), kBlack);
    // 12 tiles reach beyond the frame's right edge at 696: clipped there.
    EXPECT_EQ(pixelAt(96 + 12 * kCell + 4, 48 + 4), kBlue);
    EXPECT_EQ(pixelAt(96 + 600, 48 + 4), kBlack);

    // A new scale is a new generation: the lengths are laid out again.
    GraphicsState& gfx = graphicsState();
    gfx.scale = 2;
    ++gfx.generation;
    drawMenu();
    EXPECT_EQ(pixelAt(96 + 2 * 16 * 2, 48 + 20 * 2), kRed);
    EXPECT_EQ(pixelAt(96 + 2 * 16 * 2 - 1, 48 + 20 * 2), kBlack);
    gfx.scale = kScale;
    ++gfx.generation;
    canvasDetach(*canvas_);
}

// ---------------------------------------------------------------------------------------
// Visible-tile tracking

std::set<const DrawItem*> drawnItems(MapGrid& grid) {
    std::set<const DrawItem*> items;
    ScreenView* view = findScreenView(grid, 0);
    auto collect = [](DrawItem* item, uint64_t multiplicity, void* context) {
        EXPECT_EQ(multiplicity, 0u);
        static_cast<std::set<const DrawItem*>*>(context)->insert(item);
    };
    drawTreeWalk(view->tree, true, collect, &items);
    drawTreeWalk(view->tree, false, collect, &items);
    return items;
}

struct Walk {
    int32_t width, height; // of the grid
    int32_t cameraX, cameraY;
};

// The items with a covered cell inside their layer's rectangle, computed from scratch.
std::set<const DrawItem*> expectedItems(const Canvas& canvas, const Walk& walk) {
    const int32_t cellX = walk.cameraX / kCell, cellY = walk.cameraY / kCell;
    const int32_t columns = 16 * kCell / kCell + 2, rows = 14 * kCell / kCell + 2;
    std::set<const DrawItem*> items;
    for (const TilePlacement* p : canvas.tiles.placements) {
        const CanvasLayer* layer = findLayerByZ(canvas, p->z);
        const double f = layer->parallaxSpeed / 100.0;
        const auto x0 = static_cast<int32_t>(f * cellX), y0 = static_cast<int32_t>(f * cellY);
        int32_t w = p->kind->tile->width, h = p->kind->tile->height;
        if (p->transform & (TRANSFORM_QUARTER | TRANSFORM_THREE_QUARTERS)) std::swap(w, h);
        bool visible = false;
        for (int32_t y = p->row; y < p->row + h; ++y) {
            for (int32_t x = p->column; x < p->column + w; ++x) {
                const bool onGrid = x >= 0 && y >= 0 && x < walk.width && y < walk.height;
                const bool inView = x >= x0 && x < x0 + columns && y >= y0 && y < y0 + rows;
                visible = visible || (onGrid && inView);
            }
        }
        if (visible) items.insert(&p->item);
    }
    return items;
}

TEST_F(MapGridTest, RandomWalkKeepsExactlyTheVisibleTiles) {
    ASSERT_EQ(readCanvas(CANVAS_MAP, "    LAYERS:\n"
                                     "        NEAR:\n            Z: 0\n"
                                     "        SLOW:\n            Z: 1\n"
                                     "            PARALLAX_SPEED: 50\n"
                                     "        FAST:\n            Z: -1\n"
                                     "            PARALLAX_SPEED: 150\n"),
              std::nullopt);
    Walk walk{70, 50, 0, 0};
    std::mt19937 random(20261213);
    auto uniform = [&](int32_t low, int32_t high) {
        return std::uniform_int_distribution<int32_t>(low, high)(random);
    };
    const char* const names[] = {"T RED", "T WIDE"};
    const int32_t zs[] = {0, 1, -1};
    std::set<std::tuple<int32_t, int32_t, int32_t>> taken;
    auto placeRandom = [&] {
        const int32_t z = zs[uniform(0, 2)];
        const int32_t column = uniform(-2, walk.width), row = uniform(-2, walk.height);
        if (!taken.insert({z, column, row}).second) return;
        const uint32_t transform = uniform(0, 3) == 0 ? uint32_t{TRANSFORM_QUARTER} : 0u;
        placeTile(*canvas_, findOrAddKind(*canvas_, names[uniform(0, 1)]), column, row, nullptr,
                  nullptr, z, transform);
    };
    // Half the tiles are there when the grid is built, the rest join the built grid (and
    // crowd cells past the room the build gave them).
    for (int i = 0; i < 200; ++i)
        placeRandom();
    buildGrid(walk.width, walk.height);
    for (int i = 0; i < 200; ++i)
        placeRandom();

    auto check = [&](int step) {
        ASSERT_EQ(drawnItems(grid_), expectedItems(*canvas_, walk)) << "step " << step;
    };
    beginScreen(walk.cameraX, walk.cameraY);
    check(-1);
    for (int step = 0; step < 600; ++step) {
        switch (uniform(0, 5)) {
        case 0: // one cell in any of the eight directions
        case 1:
            walk.cameraX += uniform(-1, 1) * kCell;
            walk.cameraY += uniform(-1, 1) * kCell;
            break;
        case 2: // less than a cell
            walk.cameraX += uniform(-30, 30);
            walk.cameraY += uniform(-30, 30);
            break;
        case 3: // a jump, sometimes beyond the map
            walk.cameraX = uniform(-10 * kCell, (walk.width + 10) * kCell);
            walk.cameraY = uniform(-10 * kCell, (walk.height + 10) * kCell);
            break;
        case 4: { // a tile moves while the screen shows the map
            TilePlacement* p = canvas_->tiles.placements[static_cast<std::size_t>(
                uniform(0, static_cast<int32_t>(canvas_->tiles.placements.size()) - 1))];
            unregisterPlacement(*canvas_, *p);
            p->column = uniform(-2, walk.width);
            p->row = uniform(-2, walk.height);
            p->transform = uniform(0, 1) ? uint32_t{TRANSFORM_THREE_QUARTERS} : 0u;
            if (taken.insert({p->z, p->column, p->row}).second) {
                registerPlacement(*canvas_, *p);
            } else {
                registerPlacement(*canvas_, *p);
                removePlacement(*canvas_, p);
            }
            check(step);
            placeRandom();
            check(step);
            break;
        }
        default: // the slow layer changes speed
            setLayerParallax(*canvas_, findLayerByName(*canvas_, "SLOW"), uniform(0, 1) ? 50 : 150);
            break;
        }
        beginScreen(walk.cameraX, walk.cameraY);
        check(step);
        popViewport(this);
    }
}

} // namespace
} // namespace qm::test
