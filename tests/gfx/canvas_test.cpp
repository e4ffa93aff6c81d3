// Canvases: the CANVAS block, finishing with automatic layers, copies, tile names, and
// what attaching and detaching require.
#include "gfx/canvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "defs/registry.h"
#include "defs/transform.h"
#include "gfx/canvas_fixture.h"
#include "gfx/tileset.h"
#include "support/fatal.h"
#include "world/game_definition.h"

namespace qm::test {
namespace {

// Holds the three layer values the tests compare. The defaulted == lets EXPECT_EQ compare whole
// vectors of them.
struct LayerSummary {
    std::string name;
    int32_t z;
    int32_t parallax;
    bool operator==(const LayerSummary&) const = default;
};

// Copies each layer in the canvas's list order, so one comparison checks names, z values, speeds
// and their order at once.
std::vector<LayerSummary> layersOf(const Canvas& canvas) {
    std::vector<LayerSummary> layers;
    for (const CanvasLayer* layer : canvas.layers.list)
        layers.push_back({layer->name, layer->z, layer->parallaxSpeed});
    return layers;
}

using CanvasReadTest = CanvasTest;

// MAP tuples are column, row and z, with an optional fourth field for the transformation. FRONT
// gives no PARALLAX_SPEED and reads back as 100. The z 5 placement has no declared layer.
TEST_F(CanvasReadTest, MapTuplesOfThreeAndFourFieldsAndLayers) {
    ASSERT_EQ(readCanvas(CANVAS_MAP, "    TILES:\n"
                                     "        T RED: (1,2,0) between ( 3 , 4 , -1 , QR VF )\n"
                                     "        T GREEN: (0,0,5)\n"
                                     "        T RED: (7,8,0,HF)\n"
                                     "    LAYERS:\n"
                                     "        BACK:\n"
                                     "            Z: 0\n"
                                     "            PARALLAX_SPEED: 50\n"
                                     "        FRONT:\n"
                                     "            Z: -1\n"),
              std::nullopt);
    // One kind per tile name, in order of first use; placements in creation order (the
    // definition tree hands a key given twice in a block over with all its values at once).
    ASSERT_EQ(canvas_->tiles.kinds.size(), 2u);
    EXPECT_EQ(canvas_->tiles.kinds[0]->name, "T RED");
    EXPECT_EQ(canvas_->tiles.kinds[1]->name, "T GREEN");
    // T RED's two lines add three placements to the same kind.
    EXPECT_EQ(canvas_->tiles.kinds[0]->placements.size(), 3u);
    struct Expected {
        int32_t column, row, z;
        uint32_t transform;
        const TileKind* kind;
    } const expected[] = {
        {1, 2, 0, 0, canvas_->tiles.kinds[0]},
        {3, 4, -1, TRANSFORM_QUARTER | TRANSFORM_VERTICAL_FLIP, canvas_->tiles.kinds[0]},
        {7, 8, 0, TRANSFORM_HORIZONTAL_FLIP, canvas_->tiles.kinds[0]},
        {0, 0, 5, 0, canvas_->tiles.kinds[1]},
    };
    // (7,8,0,HF) comes third, before T GREEN's (0,0,5), although it appears later in the text.
    ASSERT_EQ(canvas_->tiles.placements.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const TilePlacement& p = *canvas_->tiles.placements[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(p.column, expected[i].column);
        EXPECT_EQ(p.row, expected[i].row);
        EXPECT_EQ(p.z, expected[i].z);
        EXPECT_EQ(p.transform, expected[i].transform);
        EXPECT_EQ(p.kind, expected[i].kind);
        // Every placement read from text starts visible.
        EXPECT_EQ(p.visible, 1);
    }
    // The z 5 placement got a layer of its own at finishing.
    EXPECT_EQ(layersOf(*canvas_), (std::vector<LayerSummary>{
                                      {"BACK", 0, 50}, {"FRONT", -1, 100}, {"LAYER_5", 5, 100}}));
}

// z 7 and z 8 have no declared layer. LAYER_7 and LAYER_7_1 are taken, so z 7 gets LAYER_7_2;
// LAYER_8 is free, so z 8 keeps the plain name. Both z 7 placements share one automatic layer.
// Automatic layers come after the declared ones.
TEST_F(CanvasReadTest, AutomaticLayerNamesAvoidTakenOnes) {
    ASSERT_EQ(readCanvas(CANVAS_MAP, "    TILES:\n"
                                     "        T RED: (0,0,7) (1,0,8) (2,0,7)\n"
                                     "    LAYERS:\n"
                                     "        LAYER_7:\n"
                                     "            Z: 1\n"
                                     "        LAYER_7_1:\n"
                                     "            Z: 2\n"
                                     "        LAYER_8_2:\n"
                                     "            Z: 3\n"),
              std::nullopt);
    EXPECT_EQ(layersOf(*canvas_), (std::vector<LayerSummary>{{"LAYER_7", 1, 100},
                                                             {"LAYER_7_1", 2, 100},
                                                             {"LAYER_8_2", 3, 100},
                                                             {"LAYER_7_2", 7, 100},
                                                             {"LAYER_8", 8, 100}}));
}

// Each MENU position field is a sum of lengths in TILES, PIXELS or SLICES, and the singular TILE
// is accepted too. The first field is horizontal and the second vertical. HR maps to
// TRANSFORM_HALF.
TEST_F(CanvasReadTest, MenuTuplesHoldViewportLengths) {
    ASSERT_EQ(
        readCanvas(CANVAS_MENU,
                   "    TILES:\n"
                   "        T RED: (2 TILES + 4 PIXELS, 180 SLICES, 0) (0 PIXELS,1 TILE,1,HR)\n"),
        std::nullopt);
    ASSERT_EQ(canvas_->tiles.placements.size(), 2u);
    const TilePlacement& first = *canvas_->tiles.placements[0];
    EXPECT_EQ(first.x.axis, AXIS_HORIZONTAL);
    // "2 TILES + 4 PIXELS" is kept as separate tile and pixel parts, not folded into one number.
    EXPECT_EQ(first.x.tiles, 2);
    EXPECT_EQ(first.x.pixels, 4);
    EXPECT_EQ(first.y.axis, AXIS_VERTICAL);
    EXPECT_EQ(first.y.slices, 180);
    EXPECT_EQ(first.z, 0);
    const TilePlacement& second = *canvas_->tiles.placements[1];
    EXPECT_EQ(second.y.tiles, 1);
    EXPECT_EQ(second.transform, TRANSFORM_HALF);
    // Both z values lack declared layers, so each gets an automatic layer at speed 100.
    EXPECT_EQ(layersOf(*canvas_),
              (std::vector<LayerSummary>{{"LAYER_0", 0, 100}, {"LAYER_1", 1, 100}}));
}

TEST_F(CanvasReadTest, Faults) {
    struct Case {
        const char* rule;
        int32_t kind;
        const char* text;
        const char* message;
    } const cases[] = {
        {"an unknown key", CANVAS_MAP, "    OTHER: 1\n", "t.txt,3: C: Failed to interpret OTHER"},
        {"a tile name without tuples", CANVAS_MAP, "    TILES:\n        T RED\n",
         "t.txt,4: C: Missing property"},
        {"an unknown layer key", CANVAS_MAP, "    LAYERS:\n        A:\n            DEPTH: 1\n",
         "t.txt,5: C: Failed to interpret DEPTH"},
        {"a second Z", CANVAS_MAP, "    LAYERS:\n        A:\n            Z: 1\n            Z: 2\n",
         "t.txt,6: C: Overwriting existing value"},
        {"a second parallax speed", CANVAS_MAP,
         "    LAYERS:\n        A:\n            PARALLAX_SPEED: 1\n            PARALLAX_SPEED: 2\n",
         "t.txt,6: C: Overwriting existing value"},
        {"a z taken by another layer", CANVAS_MAP,
         "    LAYERS:\n        A:\n            Z: 3\n        B:\n            Z: 3\n",
         "t.txt,7: C: A layer with z value 3 already exists in canvas"},
        {"a Z that is no integer", CANVAS_MAP, "    LAYERS:\n        A:\n            Z: up\n",
         "t.txt,5: C: Failed to interpret up as an integer"},
        {"a layer without z", CANVAS_MAP,
         "    LAYERS:\n        A:\n            PARALLAX_SPEED: 20\n",
         "Missing essential information for z value"},
        {"a MAP tuple with a text field", CANVAS_MAP, "    TILES:\n        T RED: (1,x,0)\n",
         "t.txt,4: C: String \"(1,x,0)\" failed to be interpreted in format \"(i,i,i)\""},
        {"a transformation that does not parse", CANVAS_MAP,
         "    TILES:\n        T RED: (1,2,0,SPIN)\n",
         "t.txt,4: C: Failed to interpret SPIN as transformation"},
        {"a MENU tuple with a missing piece", CANVAS_MENU,
         "    TILES:\n        T RED: (,1 TILE,0)\n", "t.txt,4: C: Failed to interpret (,1 TILE,0)"},
        {"a MENU tuple without z", CANVAS_MENU, "    TILES:\n        T RED: (1 TILE,1 TILE)\n",
         "t.txt,4: C: Failed to interpret (1 TILE,1 TILE)"},
        {"a MENU length with an unknown unit", CANVAS_MENU,
         "    TILES:\n        T RED: (1 BLOCK,1 TILE,0)\n",
         "t.txt,4: C: Failed to interpret BLOCK"},
        {"a MENU transformation that does not parse", CANVAS_MENU,
         "    TILES:\n        T RED: (1 TILE,1 TILE,0,SPIN)\n",
         "t.txt,4: C: Failed to interpret SPIN as transformation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // readCanvas yields the fault message, or nullopt on success.
        EXPECT_EQ(readCanvas(c.kind, c.text), c.message);
    }
}

// Placement 0 is made invisible before copying. The copy still shows visible 1, so visibility is
// not carried over.
TEST_F(CanvasReadTest, CopiesAreDeepAndDetached) {
    ASSERT_EQ(readCanvas(CANVAS_MENU, "    TILES:\n"
                                      "        T RED: (1 TILE,2 TILES,0,VF) (3 PIXELS,0 PIXELS,2)\n"
                                      "        T BLINK: (0 TILES,0 TILES,0)\n"
                                      "    LAYERS:\n"
                                      "        BACK:\n"
                                      "            Z: 0\n"
                                      "            PARALLAX_SPEED: 30\n"),
              std::nullopt);
    canvas_->tiles.placements[0]->visible = 0;
    Canvas* copy = canvasCopy(*canvas_);
    // A copy keeps its kind but starts detached, with animationStamp -1.
    EXPECT_EQ(copy->kind, CANVAS_MENU);
    EXPECT_FALSE(copy->attached);
    EXPECT_EQ(copy->animationStamp, -1);
    EXPECT_EQ(layersOf(*copy), layersOf(*canvas_));
    ASSERT_EQ(copy->tiles.kinds.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // Kinds are new objects that point back at the copy and start unprepared.
        EXPECT_NE(copy->tiles.kinds[i], canvas_->tiles.kinds[i]);
        EXPECT_EQ(copy->tiles.kinds[i]->name, canvas_->tiles.kinds[i]->name);
        EXPECT_EQ(copy->tiles.kinds[i]->canvas, copy);
        EXPECT_FALSE(copy->tiles.kinds[i]->prepared);
    }
    // Three placements: T RED's two and T BLINK's one.
    ASSERT_EQ(copy->tiles.placements.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const TilePlacement& a = *canvas_->tiles.placements[i];
        const TilePlacement& b = *copy->tiles.placements[i];
        EXPECT_NE(&a, &b);
        EXPECT_EQ(b.kind->name, a.kind->name);
        EXPECT_EQ(b.kind->canvas, copy);
        EXPECT_EQ(b.x.tiles, a.x.tiles);
        EXPECT_EQ(b.x.pixels, a.x.pixels);
        EXPECT_EQ(b.y.tiles, a.y.tiles);
        EXPECT_EQ(b.z, a.z);
        EXPECT_EQ(b.transform, a.transform);
        EXPECT_EQ(b.visible, 1);
        // Placement handles start empty in the copy.
        EXPECT_TRUE(b.handle.empty());
    }
    EXPECT_EQ(copy->layers.list[0]->canvas, copy);
    // The copy belongs to the test and is freed with canvasDestroy.
    canvasDestroy(copy);
}

// A name with a space resolves as tileset plus tile. A name alone gives that tileset's DEFAULT
// tile. Tilesets are tried first, then the game definition's art.
TEST_F(CanvasReadTest, TileNamesResolveThroughTilesetsThenGameArt) {
    ObjectQuery tilesetQuery;
    tilesetQuery.name = "T";
    auto* tileset = static_cast<Tileset*>(findObject(tilesetQuery));
    ASSERT_NE(tileset, nullptr);
    GameDefinition* game = findGameDefinition("G");
    ASSERT_NE(game, nullptr);
    struct Case {
        const char* name;
        const Tile* tile;
        const char* reason;
    } const cases[] = {
        {"T RED", tilesetFind(*tileset, "RED"), nullptr},
        {"T", tilesetFind(*tileset, "DEFAULT"), nullptr},
        {"G", tilesetFind(game->art, "DEFAULT"), nullptr},
        {"G GRASS", tilesetFind(game->art, "GRASS"), nullptr},
        {"NOPE", nullptr, "No tileset with given name"},
        {"NOPE RED", nullptr, "No tileset with given name"},
        {"T NOPE", nullptr, "No tile with given name in tileset"},
        // Split at the last space: the tileset would be "T RED".
        {"T RED GREEN", nullptr, "No tileset with given name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Tile* tile = nullptr;
        // The result is a reason string on failure and null on success, with the tile written
        // through the last argument.
        const char* reason = resolveTileName(nullptr, c.name, &tile);
        if (c.reason) {
            EXPECT_STREQ(reason, c.reason);
        } else {
            EXPECT_EQ(reason, nullptr);
            EXPECT_EQ(tile, c.tile);
        }
    }
}

// T NOPE reads without a fault because the name is only resolved when the grid is built; the build
// then fails fatally with the resolver's reason.
TEST_F(CanvasReadTest, AttachingAndDetachingFaults) {
    ASSERT_EQ(readCanvas(CANVAS_MAP, "    TILES:\n        T NOPE: (0,0,0)\n"), std::nullopt);
    std::optional<std::string> fault = captureFatal([&] { buildGrid(4, 4); });
    ASSERT_TRUE(fault);
    EXPECT_NE(fault->find("Error with tile name T NOPE: No tile with given name in tileset"),
              std::string::npos)
        << *fault;
    // The grid is reset so the later buildGrid starts from an empty grid.
    grid_ = MapGrid{};

    ASSERT_EQ(readCanvas(CANVAS_MAP, "    TILES:\n        T RED: (0,0,0)\n"), std::nullopt);
    // A MAP canvas needs a grid to attach to.
    EXPECT_TRUE(captureFatal([&] { canvasAttach(*canvas_, nullptr); })) << "a MAP without grid";
    EXPECT_TRUE(captureFatal([&] { canvasDetach(*canvas_); })) << "detaching a detached canvas";
    EXPECT_TRUE(captureFatal([&] { canvasAnimate(*canvas_, 1); })) << "animating detached";
    buildGrid(4, 4);
    // buildGrid has already attached the canvas, so attaching again is fatal.
    EXPECT_TRUE(captureFatal([&] { canvasAttach(*canvas_, &grid_); })) << "attaching twice";
    EXPECT_TRUE(captureFatal([&] { mapGridBuild(grid_, *canvas_, 4, 4); })) << "building twice";
    // Screen 9 was never set up by an update, so drawing its view is fatal.
    EXPECT_TRUE(captureFatal([&] { mapViewDraw(grid_, 9, 1); })) << "a screen never updated";

    Canvas* menu = canvasCreate(CANVAS_MENU);
    MapGrid other;
    // A MENU canvas must be attached without a grid.
    EXPECT_TRUE(captureFatal([&] { canvasAttach(*menu, &other); })) << "a MENU with a grid";
    EXPECT_TRUE(captureFatal([&] { canvasDraw(*menu, 1); })) << "drawing detached";
    canvasDestroy(menu);
    // Creating a canvas of an unknown kind is fatal.
    EXPECT_TRUE(captureFatal([&] { canvasCreate(7); })) << "an unknown kind";
}

} // namespace
} // namespace qm::test
