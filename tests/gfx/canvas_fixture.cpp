/*
 * Implements the canvas fixture. SetUp writes the PNG pictures, then reads the tileset T and the
 * game G definitions, registering each read, before any test body runs. readCanvas replaces
 * canvas_ with a freshly created canvas and fills it from a MAP OBJECT record wrapped around the
 * given text. buildGrid, beginScreen and drawMap then take a map canvas through grid building, a
 * view update for the camera, and the drawing passes inside a viewport that beginScreen pushes and
 * drawMap pops. TearDown destroys the grid, then the canvas, and resets the camera, so each test
 * starts from the default draw state.
 */
#include "gfx/canvas_fixture.h"

#include <lua.hpp>

#include <vector>

#include "core/error.h"
#include "defs/defs_fixture.h"
#include "defs/registry.h"
#include "gfx/screen.h"
#include "gfx/tileset.h"
#include "gfx/window.h"

namespace qm::test {
namespace {

// 16 x 16 pixels, each 8 x 8 quadrant of one color.
std::vector<uint32_t> quadrants(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br) {
    // The pixels are row-major, so (x, y) sits at index y * 16 + x. For example, (9, 3) is index
    // 57 and lands in the top-right quadrant, because y < 8 and x >= 8.
    std::vector<uint32_t> pixels(256);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x)
            pixels[static_cast<std::size_t>(y * 16 + x)] =
                y < 8 ? (x < 8 ? tl : tr) : (x < 8 ? bl : br);
    }
    return pixels;
}

// frameOf and the tests' tile names such as 'T RED' look up these names; BLINK is the one animated
// kind, with elements RED for 2 and GREEN for 1.
constexpr const char* kTileset = "TILESET OBJECT\n"
                                 "[T]\n"
                                 "    RED: red.png\n"
                                 "    GREEN: green.png\n"
                                 "    DEFAULT: blue.png\n"
                                 "    WIDE: wide.png\n"
                                 "    QUAD: quad.png\n"
                                 "    TOP: top.png\n"
                                 "    CORNER: corner.png\n"
                                 "    HALF: half.png\n"
                                 "    BLINK:\n"
                                 "        RED: 2\n"
                                 "        GREEN: 1\n";

constexpr const char* kGame = "GAME OBJECT\n"
                              "[G]\n"
                              "    ART:\n"
                              "        DEFAULT: art.png\n"
                              "        GRASS: art.png\n";

// This is the walkDefinitionTree callback: target is the canvas passed as the walk's context, and
// each leaf path goes to canvasRead with 0 as its last argument.
void readLeaf(void* target, PropertyPath& path) {
    canvasRead(*static_cast<Canvas*>(target), path, 0);
}

} // namespace

void CanvasTest::SetUp() {
    ObjectsTest::SetUp();
    // The plain pictures use png with one color; quad, top and corner need a color per quadrant,
    // so they go through writePng with a computed pixel list.
    png("red.png", 16, 16, kRed);
    png("green.png", 16, 16, kGreen);
    png("blue.png", 16, 16, kBlue);
    png("wide.png", 48, 16, kRed);
    writePng("quad.png", 16, 16, quadrants(kRed, kGreen, kBlue, kWhite));
    writePng("top.png", 16, 16, quadrants(kGreen, kGreen, kClear, kClear));
    writePng("corner.png", 16, 16, quadrants(kClear, kClear, kClear, kWhite));
    png("half.png", 16, 16, 0x80FFFFFF);
    png("g/art.png", 16, 16, kGreen);
    // A nullopt result means the read succeeded. Each read is registered at once, so tileset T
    // exists before the game object is read and before any test looks it up.
    ASSERT_EQ(read(kTileset), std::nullopt);
    registerRead();
    ASSERT_EQ(read(kGame, "g/main.txt"), std::nullopt);
    registerRead();
}

void CanvasTest::TearDown() {
    // built tells whether buildGrid ran; the grid is destroyed before the canvas it was built
    // from.
    if (grid_.built) mapGridDestroy(grid_);
    if (canvas_) canvasDestroy(canvas_);
    canvas_ = nullptr;
    // The camera lives in the shared graphics state, so without this reset a camera set by
    // beginScreen would carry into the next test.
    graphicsState().camera = CameraDrawState{};
    ObjectsTest::TearDown();
}

std::optional<std::string> CanvasTest::readCanvas(int32_t kind, const std::string& text) {
    // A canvas left by an earlier call is destroyed first, so repeated calls never hold more than
    // one canvas.
    if (canvas_) canvasDestroy(canvas_);
    canvas_ = canvasCreate(kind);
    // Empty text skips parsing but still finishes the canvas, which yields an empty canvas ready
    // to attach.
    if (text.empty()) {
        canvasFinish(*canvas_);
        return std::nullopt;
    }
    // Wrapping the CANVAS lines in a MAP OBJECT record named C lets the ordinary tree reader parse
    // them; exactly one record must come back.
    TextRead trees = readTrees("MAP OBJECT\n[C]\n" + text);
    EXPECT_EQ(trees.records.count(), 1u);
    // Reading and finishing run under tryFrame, so a definition error returns a nonzero class and
    // its message instead of ending the test. canvas_ stays set either way.
    int cls = tryFrame(0, nullptr, [&] {
        walkDefinitionTree(trees.records[0].tree, canvas_, readLeaf);
        canvasFinish(*canvas_);
    });
    if (cls == 0) return std::nullopt;
    return std::string(latestMessage());
}

void CanvasTest::buildGrid(int32_t width, int32_t height) {
    mapGridBuild(grid_, *canvas_, width, height);
}

void CanvasTest::beginScreen(int32_t cameraX, int32_t cameraY) {
    beginDrawFrame();
    clear();
    graphicsState().camera.x = cameraX;
    graphicsState().camera.y = cameraY;
    // The viewport spans 16 x 14 tiles in window pixels; drawMap pops it, so each beginScreen
    // needs a matching drawMap.
    pushViewport(this, FrameEdges{0, 0, 16 * kCell, 14 * kCell});
    mapViewUpdate(grid_, 0);
}

void CanvasTest::drawMap(const SDL_Rect* actors) {
    // The lambda captures nothing, so it can act as a plain callback. The rectangle arrives
    // through the context pointer, and a null pointer means no actors.
    auto drawActors = [](void* context) {
        const auto* rect = static_cast<const SDL_Rect*>(context);
        if (!rect) return;
        SDL_Renderer* renderer = graphicsState().renderer;
        SDL_SetRenderDrawColor(renderer, 0, 0, 255, 255);
        SDL_RenderFillRect(renderer, rect);
        // The draw color goes back to opaque black after the blue fill, so later drawing does not
        // inherit blue.
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    };
    // const_cast only fits the void* context parameter; drawActors reads the rectangle through a
    // const pointer.
    mapViewDrawPasses(grid_, 0, drawActors, const_cast<SDL_Rect*>(actors));
    popViewport(this);
}

int32_t CanvasTest::frameOf(const char* tile) {
    ObjectQuery query;
    query.name = "T";
    auto* tileset = static_cast<Tileset*>(findObject(query));
    EXPECT_NE(tileset, nullptr);
    return tilesetFind(*tileset, tile)->frame;
}

std::string CanvasTest::attempt(const std::string& statement) {
    // pcall catches whatever the statement raises; the outcome comes back through the globals ok_
    // and err_.
    run("ok_, err_ = pcall(function() " + statement + " end)");
    if (global("ok_") == "true") return "ok";
    return error("err_");
}

void CanvasTest::expectQuadrants(int x, int y, uint32_t topLeft, uint32_t topRight,
                                 uint32_t bottomLeft, uint32_t bottomRight) {
    // At scale 3 a quadrant is 24 window pixels, so the samples land at offsets 12 and 36 from (x,
    // y).
    const int quarter = 8 * kScale;
    // The centre of each quadrant, away from its edges.
    EXPECT_EQ(pixelAt(x + quarter / 2, y + quarter / 2), topLeft) << x << "," << y;
    EXPECT_EQ(pixelAt(x + quarter + quarter / 2, y + quarter / 2), topRight) << x << "," << y;
    EXPECT_EQ(pixelAt(x + quarter / 2, y + quarter + quarter / 2), bottomLeft) << x << "," << y;
    EXPECT_EQ(pixelAt(x + quarter + quarter / 2, y + quarter + quarter / 2), bottomRight)
        << x << "," << y;
}

} // namespace qm::test
