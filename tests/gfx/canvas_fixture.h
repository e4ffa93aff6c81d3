#pragma once
// Canvas tests: a tileset "T" of small pictures whose colors the pixel checks compute
// from, canvases read from CANVAS text, a map grid of a given size with a screen drawn
// in a full-window frame, and a MENU canvas drawn inside a pushed viewport frame.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "defs/objects_fixture.h"
#include "gfx/canvas.h"
#include "gfx/map_grid.h"

namespace qm::test {

constexpr uint32_t kClear = 0x00000000;
constexpr int kScale = 3;          // the default scale
constexpr int kCell = 16 * kScale; // window pixels per tile

class CanvasTest : public ObjectsTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Reads text (lines of a CANVAS block, indented by four) into a new canvas and
    // finishes it (an empty text: an empty canvas). Returns the error message, or nullopt; the
    // canvas is in canvas_.
    std::optional<std::string> readCanvas(int32_t kind, const std::string& text);
    // Builds a width x height grid for canvas_.
    void buildGrid(int32_t width, int32_t height);
    // A new frame with the whole window as the screen, the camera at (x, y) window
    // pixels, the screen's view updated for it.
    void beginScreen(int32_t cameraX, int32_t cameraY);
    // Draws the map: pass 1, actors (a fill of the given window rectangle, when any),
    // pass 0.
    void drawMap(const SDL_Rect* actors = nullptr);

    // The frame index of a static tile of T.
    int32_t frameOf(const char* tile);
    // Runs a statement in a function under pcall: "ok" or the error without position.
    std::string attempt(const std::string& statement);
    // Expects the tile whose top-left window pixel is (x, y) to show the four quadrant
    // colors (each quadrant 8 x 8 game pixels).
    void expectQuadrants(int x, int y, uint32_t topLeft, uint32_t topRight, uint32_t bottomLeft,
                         uint32_t bottomRight);

    Canvas* canvas_ = nullptr;
    MapGrid grid_;
};

} // namespace qm::test
