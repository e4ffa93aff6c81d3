// The canvas script elements and the animation step: "canvas", "canvas layer container",
// "canvas layer", "canvas tile container" and "canvas tile", with every message, and tiles
// of one animated kind running in step until a script sets one's frame.
#include "gfx/canvas_lua.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <initializer_list>

#include "core/error.h"
#include "gfx/canvas_fixture.h"
#include "gfx/screen.h"

namespace qm::test {
namespace {

// A statement that must fail under pcall, paired with the exact message it must raise.
struct ScriptFault {
    const char* statement;
    const char* message; // the error it raises, without position
};

class CanvasLuaTest : public CanvasTest {
  protected:
    // Each statement gets its own pcall, so one failure does not stop the rest; a mismatch prints
    // the statement.
    void expectFaults(std::initializer_list<ScriptFault> faults) {
        for (const ScriptFault& fault : faults)
            EXPECT_EQ(attempt(fault.statement), fault.message) << fault.statement;
    }
    // Reads the canvas, attaches it (a 10 x 10 grid for MAP) and sets the global "canvas".
    void show(int32_t kind, const std::string& text) {
        ASSERT_EQ(readCanvas(kind, text), std::nullopt);
        // A map canvas is attached through building its 10 x 10 grid, while other kinds are
        // attached directly with a null second argument.
        if (kind == CANVAS_MAP) {
            buildGrid(10, 10);
        } else {
            canvasAttach(*canvas_, nullptr);
        }
        // The handle pushed here is the value scripts reach as canvas.
        canvasPushHandle(L, *canvas_);
        lua_setglobal(L, "canvas");
    }
    void drawMenu() {
        // A menu canvas is drawn directly inside the full-window viewport, pass 1 before pass 0,
        // the same order drawMap uses for a map.
        beginDrawFrame();
        clear();
        pushViewport(this, FrameEdges{0, 0, 16 * kCell, 14 * kCell});
        canvasDraw(*canvas_, 1);
        canvasDraw(*canvas_, 0);
        popViewport(this);
    }
    void releaseCanvas() {
        // The grid goes before the canvas, as in TearDown. canvas_ is cleared so TearDown does not
        // destroy the canvas a second time.
        if (grid_.built) mapGridDestroy(grid_);
        canvasDestroy(canvas_);
        canvas_ = nullptr;
    }
};

TEST_F(CanvasLuaTest, CanvasFieldsAndHandlesThatStayTheSame) {
    show(CANVAS_MAP, "    TILES:\n        T RED: (1,1,0)\n");
    // Comparing with == checks that reading the same field twice yields the same Lua handle. EType
    // reports each handle's type name.
    run("kind = canvas.type; same = canvas.tiles == canvas.tiles and canvas.layers == "
        "canvas.layers; types = EType(canvas) .. '/' .. EType(canvas.tiles) .. '/' .. "
        "EType(canvas.layers) .. '/' .. EType(canvas.tiles[1]) .. '/' .. "
        "EType(canvas.layers.LAYER_0); tile = canvas.tiles[1] == canvas.tiles[1]");
    EXPECT_EQ(global("kind"), "MAP");
    EXPECT_EQ(global("same"), "true");
    EXPECT_EQ(global("tile"), "true");
    EXPECT_EQ(global("types"),
              "canvas/canvas tile container/canvas layer container/canvas tile/canvas layer");
    // A write to a read-only field is rejected with argument 2, the key.
    EXPECT_EQ(attempt("canvas.type = 'MENU'"),
              "bad argument #2 to '?' (Tried to write read-only field)");
    EXPECT_EQ(attempt("return canvas.other"), "bad argument #2 to '__index' (Invalid index)");
    // The owner going away stales the canvas's handles; a new push is a new handle.
    run("c, tiles, layers = canvas, canvas.tiles, canvas.layers");
    // The handles read before this call, the canvas and both of its containers, all turn stale.
    canvasStaleHandle(L, *canvas_);
    expectFaults({
        {"return c.type", "bad argument #1 to '__index' (Stale canvas)"},
        {"return #tiles", "bad argument #1 to '__len' (Stale canvas tile container)"},
        {"return layers.LAYER_0", "bad argument #1 to '__index' (Stale canvas layer container)"},
    });
    // A push after staling gives a working handle to the same canvas, which still holds its one
    // tile.
    canvasPushHandle(L, *canvas_);
    lua_setglobal(L, "fresh");
    run("kind = fresh.type; n = #fresh.tiles");
    EXPECT_EQ(global("kind"), "MAP");
    EXPECT_EQ(global("n"), "1");
}

TEST_F(CanvasLuaTest, PlaceOnAMapCanvas) {
    show(CANVAS_MAP, "    TILES:\n        T RED: (0,0,0)\n");
    // Place returns the tile's handle, which equals the new last entry of tiles. Placing at z 4
    // creates LAYER_4 with the default parallax speed of 100, and the transform text 'QR VF' reads
    // back as 'VF QR'.
    run("t = canvas:Place('T GREEN', 3, 2, 4, 'QR VF'); n = #canvas.tiles; "
        "same = canvas.tiles[2] == t; name = t.tileName; x = t.x; y = t.y; z = t.z; "
        "tr = t.transform; layer = canvas.layers.LAYER_4.parallaxSpeed; "
        "plain = canvas:Place('T', 0, 1, 0).transform");
    EXPECT_EQ(global("n"), "2");
    EXPECT_EQ(global("same"), "true");
    EXPECT_EQ(global("name"), "T GREEN");
    EXPECT_EQ(global("x"), "3");
    EXPECT_EQ(global("y"), "2");
    EXPECT_EQ(global("z"), "4");
    EXPECT_EQ(global("tr"), "VF QR");
    EXPECT_EQ(global("layer"), "100");
    // The bare name 'T' placed the tileset's DEFAULT tile, and a transform left out reads back as
    // NONE.
    EXPECT_EQ(global("plain"), "NONE");
    // Registered at once: the new tile is on the screen.
    beginScreen(0, 0);
    drawMap();
    EXPECT_EQ(pixelAt(3 * kCell + 2, 2 * kCell + 2), kGreen);
    // The 'T' placement at cell (0, 1) shows DEFAULT's blue.png.
    EXPECT_EQ(pixelAt(2, kCell + 2), kBlue);

    // Called with a dot, so that Lua counts the canvas as argument 1.
    expectFaults({
        {"canvas.Place(canvas, 'NOPE X', 0, 0, 0)",
         "bad argument #2 to 'Place' (Error with tile name NOPE X: No tileset with given name)"},
        {"canvas.Place(canvas, 'T NOPE', 0, 0, 0)",
         "bad argument #2 to 'Place' (Error with tile name T NOPE: No tile with given name in "
         "tileset)"},
        {"canvas.Place(canvas, 'T RED', 'a', 0, 0)",
         "bad argument #3 to 'Place' (number expected, got string)"},
        {"canvas.Place(canvas, 'T RED', 0, 0)",
         "bad argument #5 to 'Place' (number expected, got no value)"},
        {"canvas.Place(canvas, 'T RED', 0, 0, 0, 'SPIN')",
         "bad argument #6 to 'Place' (Invalid transform)"},
        {"canvas.Place(canvas, 'T RED', 0, 0, 0, 5)",
         "bad argument #6 to 'Place' (nil or string expected, got number)"},
    });
    // Called as a method, Lua counts from the first argument after the canvas.
    EXPECT_EQ(attempt("canvas:Place('T RED', 0, 0, 0, 'SPIN')"),
              "bad argument #5 to 'Place' (Invalid transform)");
    // Three placements remain: the one read from text plus the two successful Place calls. None of
    // the failed calls added one.
    EXPECT_EQ(canvas_->tiles.placements.size(), 3u);
}

TEST_F(CanvasLuaTest, PlaceOnAMenuCanvasTakesViewportLengths) {
    show(CANVAS_MENU, "");
    // Menu coordinates are viewport length strings. '1 TILE + 4 PIXELS' reads back with the plural
    // TILES and means 16 + 4 = 20 game pixels.
    run("t = canvas:Place('T RED', '2 TILES', '1 TILE + 4 PIXELS', -1); x = tostring(t.x); "
        "y = tostring(t.y); same = t.x == t.x");
    EXPECT_EQ(global("x"), "2 TILES");
    EXPECT_EQ(global("y"), "1 TILES + 4 PIXELS");
    EXPECT_EQ(global("same"), "true");
    drawMenu();
    // x = 2 tiles is window pixel 2 * 48 = 96, and y = 20 game pixels is 60. The tile's first
    // column is red and the column before it is black.
    EXPECT_EQ(pixelAt(2 * kCell, 20 * kScale), kRed);
    EXPECT_EQ(pixelAt(2 * kCell - 1, 20 * kScale), kBlack);
    // With a dot call, argument 3 is x; an unknown unit word fails to interpret.
    EXPECT_EQ(attempt("canvas.Place(canvas, 'T RED', '2 BLOCKS', '0 PIXELS', 0)"),
              "bad argument #3 to 'Place' (Failed to interpret BLOCKS)");
    // An empty y string counts as an omitted length, and this context rejects it.
    EXPECT_EQ(attempt("canvas.Place(canvas, 'T RED', '0 PIXELS', '', 0)"),
              "bad argument #4 to 'Place' (Viewport length omission not allowed in this context)");
    // Writing x moves the tile; its length handle sees the new value.
    run("t.x = '5 TILES'; x = tostring(t.x); t.y.tiles = 3; y = tostring(t.y)");
    EXPECT_EQ(global("x"), "5 TILES");
    EXPECT_EQ(global("y"), "3 TILES + 4 PIXELS");
    drawMenu();
    // After the writes the tile's corner is at (5 * 48, 52 * 3) = (240, 156), and its old spot at
    // (96, 60) is empty.
    EXPECT_EQ(pixelAt(5 * kCell, (3 * 16 + 4) * kScale), kRed);
    EXPECT_EQ(pixelAt(2 * kCell, 20 * kScale), kBlack);
    // A bare number is not accepted as a viewport length.
    EXPECT_EQ(attempt("t.x = 5"), "bad argument #3 to '__newindex' (string, viewport type, or nil "
                                  "expected, got number)");
}

TEST_F(CanvasLuaTest, LayerContainerCreatesReadsAndDeletesLayers) {
    // Tiles at z 0 and 2, plus BASE declared with z 0, give two layers. The z with no declared
    // layer gets the generated name LAYER_2.
    show(CANVAS_MAP, "    TILES:\n        T RED: (0,0,0) (1,0,2)\n        T GREEN: (2,0,0)\n"
                     "    LAYERS:\n        BASE:\n            Z: 0\n");
    run("names = ''; for name, layer in pairs(canvas.layers) do names = names .. name .. "
        "'=' .. layer.z .. ' ' end; missing = canvas.layers.NONE; same = canvas.layers.BASE == "
        "canvas.layers.BASE");
    EXPECT_EQ(global("names"), "BASE=0 LAYER_2=2 ");
    EXPECT_EQ(global("missing"), "nil");
    EXPECT_EQ(global("same"), "true");

    // New layers take a table of string properties, and PARALLAX_SPEED defaults to 100 when
    // absent.
    run("canvas.layers.SKY = {Z = '5', PARALLAX_SPEED = '25'}; canvas.layers.FLAT = {Z = '-3'}; "
        "sky = canvas.layers.SKY.parallaxSpeed; flat = canvas.layers.FLAT.parallaxSpeed");
    EXPECT_EQ(global("sky"), "25");
    EXPECT_EQ(global("flat"), "100");
    // grid_.layers keeps creation order, not z order: SKY at z 5 is at index 2, ahead of FLAT at z
    // -3.
    ASSERT_EQ(grid_.layers.size(), 4u);
    EXPECT_EQ(grid_.layers[2]->name, "SKY");

    // None of these assignments creates NEW. Errors about the table's contents arrive without the
    // bad-argument prefix.
    expectFaults({
        {"canvas.layers.BASE = {Z = '9'}",
         "bad argument #3 to '__newindex' (Cannot overwrite existing layers)"},
        {"canvas.layers.NEW = 4", "bad argument #3 to '__newindex' (table or nil expected, got "
                                  "number)"},
        {"canvas.layers.NEW = {PARALLAX_SPEED = '4'}", "Missing essential information for z value"},
        {"canvas.layers.NEW = {Z = '2'}", "A layer with z value 2 already exists in canvas"},
        {"canvas.layers.NEW = {Z = 'x'}", "Failed to interpret x as an integer"},
        {"canvas.layers.NEW = {DEPTH = '1'}", "Failed to interpret DEPTH"},
        {"canvas.layers.NEW = {Z = 1}",
         "Expected table, string or function value, received number"},
    });
    EXPECT_EQ(global("canvas.layers.NEW"), "nil");
    // Assigning nil to a layer that does not exist is accepted; the layer count below shows
    // nothing changed.
    EXPECT_EQ(attempt("canvas.layers.NEVER = nil"), "ok");

    // Deleting a layer removes every placement on its z; its handles go stale.
    run("base = canvas.layers.BASE; red = canvas.tiles[1]; canvas.layers.BASE = nil; "
        "n = #canvas.tiles; left = canvas.tiles[1].z");
    EXPECT_EQ(global("n"), "1");
    EXPECT_EQ(global("left"), "2");
    EXPECT_EQ(attempt("return base.z"), "bad argument #1 to '__index' (Stale canvas layer)");
    EXPECT_EQ(attempt("return red.z"), "bad argument #1 to '__index' (Stale canvas tile)");
    // The grid loses the deleted layer: 4 layers become 3.
    EXPECT_EQ(grid_.layers.size(), 3u);
    beginScreen(0, 0);
    drawMap();
    EXPECT_EQ(pixelAt(2, 2), kBlack);
    EXPECT_EQ(pixelAt(kCell + 2, 2), kRed);
}

TEST_F(CanvasLuaTest, LayerZAndParallaxWrites) {
    show(CANVAS_MAP, "    TILES:\n        T RED: (4,0,0)\n        T GREEN: (4,2,1)\n");
    run("near = canvas.layers.LAYER_0; far = canvas.layers.LAYER_1");
    // A layer cannot take a z already in use, including its own current z of 0.
    EXPECT_EQ(attempt("near.z = 0"), "bad argument #3 to '__newindex' (z value already exists in "
                                     "canvas)");
    EXPECT_EQ(attempt("near.z = 1"), "bad argument #3 to '__newindex' (z value already exists in "
                                     "canvas)");
    EXPECT_EQ(attempt("near.depth = 1"), "bad argument #2 to '__newindex' (Invalid index)");
    EXPECT_EQ(attempt("return near.depth"), "bad argument #2 to '__index' (Invalid index)");
    EXPECT_EQ(attempt("near.z = 'x'"),
              "bad argument #3 to '__newindex' (number expected, got string)");
    // The near layer goes in front (negative z), the far one moves at half speed.
    run("near.z = -5; far.parallaxSpeed = 50; z = canvas.tiles[1].z; s = far.parallaxSpeed");
    EXPECT_EQ(global("z"), "-5");
    EXPECT_EQ(global("s"), "50");
    // With the camera 2 tiles right, the full-speed layer shifts by 2 cells and the half-speed
    // layer by 1. Red lands at window x 96, green at 144, and black just left of green.
    beginScreen(2 * kCell, 0);
    drawMap();
    EXPECT_EQ(pixelAt(4 * kCell - 2 * kCell + 1, 1), kRed);
    EXPECT_EQ(pixelAt(4 * kCell - kCell + 1, 2 * kCell + 1), kGreen);
    EXPECT_EQ(pixelAt(4 * kCell - kCell - 1, 2 * kCell + 1), kBlack);
    // Screen 0's view lists the moved layer first with z -5 and gives the far layer a factor of
    // 0.5 for speed 50.
    const ScreenView* view = findScreenView(grid_, 0);
    EXPECT_EQ(view->layers[0].z, -5);
    EXPECT_EQ(view->layers[1].factor, 0.5);
}

// Integers of cells, z values and parallax speeds are 32-bit: numbers beyond that range
// clamp to its nearer end; positions in the tile list that are no whole number in range
// find nothing. The map still draws.
TEST_F(CanvasLuaTest, NumbersBeyondTheIntegerRangeClamp) {
    show(CANVAS_MAP, "    TILES:\n        T RED: (1,1,0)\n");
    const struct {
        const char* statement;
        const char* expression;
        const char* expected;
    } cases[] = {
        {"t = canvas.tiles[1] t.x = 2^40", "t.x", "2147483647"},
        {"t.y = -2^40", "t.y", "-2147483648"},
        {"t.x = -1/0", "t.x", "-2147483648"},
        {"t.y = 1e300", "t.y", "2147483647"},
        {"canvas.layers.LAYER_0.parallaxSpeed = 1e300", "canvas.layers.LAYER_0.parallaxSpeed",
         "2147483647"},
        {"canvas.layers.LAYER_0.parallaxSpeed = 100 canvas.layers.LAYER_0.z = 2^40 + 1", "t.z",
         "2147483647"},
        {"t.z = 2^40 + 5", "t.z", "2147483647"},
        {"t.x, t.y = 1, 1", "t.x .. ',' .. t.y", "1,1"},
        {"p = canvas:Place('T RED', 2^40, -2^40, 1e300)", "p.x .. ',' .. p.y .. ',' .. p.z",
         "2147483647,-2147483648,2147483647"},
        {"", "canvas.tiles[0/0]", "nil"},
        {"", "canvas.tiles[1/0]", "nil"},
        {"", "canvas.tiles[-1/0]", "nil"},
        {"", "canvas.tiles[-2^63]", "nil"},
        {"", "canvas.tiles[2^64 + 1]", "nil"},
    };
    // Each case runs its statement, then stores the expression's tostring in value. Cases build on
    // earlier ones; the first defines t.
    for (const auto& c : cases) {
        run((std::string(c.statement) + " value = tostring(" + c.expression + ")").c_str());
        EXPECT_EQ(global("value"), c.expected) << c.statement << " / " << c.expression;
    }
    // A later case set t back to cell (1, 1), so red shows there alongside a placement at clamped
    // coordinates.
    beginScreen(0, 0);
    drawMap();
    EXPECT_EQ(pixelAt(kCell + 1, kCell + 1), kRed);
}

TEST_F(CanvasLuaTest, TileContainerAndTileFields) {
    show(CANVAS_MAP, "    TILES:\n        T RED: (1,1,0) (2,2,0,HR)\n        T GREEN: (3,3,0)\n");
    // Indexing tiles gives nil for 0, past the end, a fractional index or a string key, rather
    // than raising an error.
    run("n = #canvas.tiles; names = ''; for i, t in ipairs(canvas.tiles) do names = names .. i "
        ".. t.tileName .. ' ' end; none = canvas.tiles[4]; zero = canvas.tiles[0]; "
        "half = canvas.tiles[1.5]; key = canvas.tiles.x");
    EXPECT_EQ(global("n"), "3");
    EXPECT_EQ(global("names"), "1T RED 2T RED 3T GREEN ");
    EXPECT_EQ(global("none"), "nil");
    EXPECT_EQ(global("zero"), "nil");
    EXPECT_EQ(global("half"), "nil");
    EXPECT_EQ(global("key"), "nil");
    // The tiles container itself rejects writes.
    EXPECT_EQ(attempt("canvas.tiles[1] = 1"),
              "bad argument #2 to '?' (Tried to write read-only field)");

    // Tile 2 keeps the HR transform read from the text, and a static tile has no animation handle.
    run("t = canvas.tiles[2]; tr = t.transform; vis = t.isVisible; anim = t.animation");
    EXPECT_EQ(global("tr"), "HR");
    EXPECT_EQ(global("vis"), "true");
    EXPECT_EQ(global("anim"), "nil");
    // Writing z 7 creates layer LAYER_7 for the tile, which the global auto reads back.
    run("t.x = 5; t.y = 6; t.z = 7; t.transform = 'VF'; t.tileName = 'T GREEN'; "
        "x, y, z, tr, name = t.x, t.y, t.z, t.transform, t.tileName; auto = "
        "canvas.layers.LAYER_7.z");
    EXPECT_EQ(global("x"), "5");
    EXPECT_EQ(global("y"), "6");
    EXPECT_EQ(global("z"), "7");
    EXPECT_EQ(global("tr"), "VF");
    EXPECT_EQ(global("name"), "T GREEN");
    EXPECT_EQ(global("auto"), "7");
    // nil clears the transform. isVisible = false hides tile 1 without removing it from the list.
    run("t.transform = nil; tr = t.transform; canvas.tiles[1].isVisible = false");
    EXPECT_EQ(global("tr"), "NONE");
    beginScreen(0, 0);
    drawMap();
    // Tile 2 is now green at (5, 6) and gone from (2, 2), hidden tile 1 draws nothing, and tile 3
    // is unchanged.
    EXPECT_EQ(pixelAt(5 * kCell + 1, 6 * kCell + 1), kGreen);
    EXPECT_EQ(pixelAt(2 * kCell + 1, 2 * kCell + 1), kBlack);
    EXPECT_EQ(pixelAt(kCell + 1, kCell + 1), kBlack) << "invisible";
    EXPECT_EQ(pixelAt(3 * kCell + 1, 3 * kCell + 1), kGreen);

    // animation cannot be written. Each failed write leaves the tile unchanged, as the reads after
    // the list show.
    expectFaults({
        {"t.animation = 1", "bad argument #2 to '__newindex' (Invalid index)"},
        {"t.other = 1", "bad argument #2 to '__newindex' (Invalid index)"},
        {"return t.other", "bad argument #2 to '__index' (Invalid index)"},
        {"t.tileName = 'T NOPE'",
         "bad argument #3 to '__newindex' (Error with tile name T NOPE: No tile with given name "
         "in tileset)"},
        {"t.transform = 'SPIN'",
         "bad argument #3 to '__newindex' (Failed to interpret string as a transform)"},
        {"t.transform = 3", "bad argument #3 to '__newindex' (string or nil expected, got number)"},
        {"t.x = 'left'", "bad argument #3 to '__newindex' (number expected, got string)"},
        {"t.z = nil", "bad argument #3 to '__newindex' (number expected, got nil)"},
    });
    run("x = t.x; tr = t.transform");
    EXPECT_EQ(global("x"), "5");
    EXPECT_EQ(global("tr"), "NONE");

    // Remove: the list shrinks, the handle goes stale, the tile leaves the screen.
    run("remove = t.Remove; t:Remove(); n = #canvas.tiles");
    EXPECT_EQ(global("n"), "2");
    EXPECT_EQ(attempt("return t.x"), "bad argument #1 to '__index' (Stale canvas tile)");
    EXPECT_EQ(attempt("t.x = 1"), "bad argument #1 to '__newindex' (Stale canvas tile)");
    EXPECT_EQ(attempt("remove(t)"), "bad argument #1 to 'remove' (Stale canvas tile)");
    beginScreen(0, 0);
    drawMap();
    EXPECT_EQ(pixelAt(5 * kCell + 1, 6 * kCell + 1), kBlack);
}

TEST_F(CanvasLuaTest, HandlesGoStaleWhenTheCanvasIsReleased) {
    show(CANVAS_MENU, "    TILES:\n        T BLINK: (0 PIXELS,1 TILE,0)\n");
    // Before the release, the script keeps each kind of handle in a global: the canvas, its Place
    // function, both containers, a tile, a layer, a viewport length and an animation.
    run("c = canvas; place = canvas.Place; tiles = canvas.tiles; layers = canvas.layers; t = "
        "tiles[1]; "
        "layer = layers.LAYER_0; x = t.x; anim = t.animation");
    // Releasing destroys the grid and the canvas; each kept handle then reports stale under its
    // own type name.
    releaseCanvas();
    expectFaults({
        {"return c.tiles", "bad argument #1 to '__index' (Stale canvas)"},
        {"place(c, 'T RED', '0 PIXELS', '0 PIXELS', 0)",
         "bad argument #1 to 'place' (Stale canvas)"},
        {"return #tiles", "bad argument #1 to '__len' (Stale canvas tile container)"},
        {"return tiles[1]", "bad argument #1 to '__index' (Stale canvas tile container)"},
        {"return layers.LAYER_0", "bad argument #1 to '__index' (Stale canvas layer container)"},
        {"layers.X = nil", "bad argument #1 to '__newindex' (Stale canvas layer container)"},
        {"return layer.z", "bad argument #1 to '__index' (Stale canvas layer)"},
        {"return t.tileName", "bad argument #1 to '__index' (Stale canvas tile)"},
        {"return x.tiles", "bad argument #1 to '__index' (Stale viewport type)"},
        {"return anim.frame", "bad argument #1 to '__index' (Stale animation)"},
    });
}

// ---------------------------------------------------------------------------------------
// Animation: BLINK shows RED for two updates, then GREEN for one (a total of 3).

TEST_F(CanvasLuaTest, AnimatedKindsRunInStepUntilAScriptSetsAFrame) {
    show(CANVAS_MAP, "    TILES:\n        T BLINK: (0,0,0) (1,0,0)\n        T RED: (2,0,0)\n");
    // These are references into the placement list; the checks read them again after each
    // animation step.
    const TilePlacement& first = *canvas_->tiles.placements[0];
    const TilePlacement& second = *canvas_->tiles.placements[1];
    const int32_t red = frameOf("RED"), green = frameOf("GREEN");
    // Attaching made the first update (position 1).
    EXPECT_EQ(first.frame.frame, red);
    // A second call with engine frame 1 does not advance, so the position stays 2 rather than 3.
    canvasAnimate(*canvas_, 1); // position 2
    canvasAnimate(*canvas_, 1); // the same engine frame: nothing
    EXPECT_EQ(first.state.position, 2);
    EXPECT_EQ(second.frame.frame, red);
    // The second tile jumps to position 3 at once and runs on its own from then on.
    run("a = canvas.tiles[2].animation; a.frame = 3; f = a.frame; same = "
        "canvas.tiles[2].animation == a; static = canvas.tiles[3].animation");
    EXPECT_EQ(global("f"), "3");
    EXPECT_EQ(global("same"), "true");
    EXPECT_EQ(global("static"), "nil");
    EXPECT_EQ(first.frame.frame, red);
    EXPECT_EQ(second.frame.frame, green);
    beginScreen(0, 0);
    drawMap();
    EXPECT_EQ(pixelAt(1, 1), kRed);
    EXPECT_EQ(pixelAt(kCell + 1, 1), kGreen);
    // Each new engine frame advances both by one and wraps 3 to 1. The first tile goes 3, 1, 2, 3
    // and the second 1, 2, 3, 1, so they stay apart, while the static tile stays RED.
    struct Step {
        uint32_t frame;
        int32_t first, second; // positions after the step
    } const steps[] = {{2, 3, 1}, {3, 1, 2}, {4, 2, 3}, {5, 3, 1}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.frame);
        canvasAnimate(*canvas_, s.frame);
        EXPECT_EQ(first.state.position, s.first);
        EXPECT_EQ(second.state.position, s.second);
        EXPECT_EQ(first.frame.frame, s.first == 3 ? green : red);
        EXPECT_EQ(second.frame.frame, s.second == 3 ? green : red);
        EXPECT_EQ(canvas_->tiles.placements[2]->frame.frame, red);
    }
    beginScreen(0, 0);
    drawMap();
    // After the last step the first tile is at position 3 (GREEN) and the second at 1 (RED).
    EXPECT_EQ(pixelAt(1, 1), kGreen);
    EXPECT_EQ(pixelAt(kCell + 1, 1), kRed);

    // A tile moved to a static kind loses its animation handle.
    run("canvas.tiles[2].tileName = 'T GREEN'; gone = canvas.tiles[2].animation");
    EXPECT_EQ(global("gone"), "nil");
    EXPECT_EQ(attempt("return a.frame"), "bad argument #1 to '__index' (Stale animation)");
}

TEST_F(CanvasLuaTest, DetachingRestartsAnimations) {
    show(CANVAS_MENU, "    TILES:\n        T BLINK: (0 PIXELS,0 PIXELS,0)\n");
    // Frames 1 and 2 advance the kind's shared state from 1, set at attaching, to 3.
    canvasAnimate(*canvas_, 1);
    canvasAnimate(*canvas_, 2);
    EXPECT_EQ(canvas_->tiles.kinds[0]->state.position, 3);
    // Detaching unprepares the kind and resets the placement to 0. Attaching again makes the first
    // update, position 1, so the menu shows RED.
    canvasDetach(*canvas_);
    EXPECT_FALSE(canvas_->tiles.kinds[0]->prepared);
    EXPECT_EQ(canvas_->tiles.placements[0]->state.position, 0);
    canvasAttach(*canvas_, nullptr);
    EXPECT_EQ(canvas_->tiles.placements[0]->state.position, 1);
    drawMenu();
    EXPECT_EQ(pixelAt(1, 1), kRed);
}

} // namespace
} // namespace qm::test
