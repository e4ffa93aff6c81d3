#pragma once
// MapGrid: a map's spatial index of the tiles of its canvas, and the per-screen views that
// keep the set of visible tiles up to date as cameras move.
//
// The grid has one cell per map tile (width x height, row by row); a cell lists the
// drawable items of the placements covering it, each with the full rectangle of cells
// that placement covers. A placement at (column, row) covers its tile's width and height
// in tiles (exchanged by a quarter or three-quarter turn); cells outside the grid are
// skipped.
//
// Screen views are made on the first update for a screen id. A view has one LayerView per
// layer of the grid (in the order the layers were attached): the layer's z, its parallax
// factor and the cell rectangle visible on that screen (end-exclusive), and one DrawTree
// per screen.
//
// Invariant, after every update and every change of a placement or layer: a screen's
// DrawTree holds exactly the items that have at least one covered cell inside the
// rectangle of the LayerView with their z. Updates visit only the cells that enter or
// leave a rectangle; an item leaving is withdrawn only when none of its covered cells is
// inside the new rectangle, whatever the width of the tile or the size of the jump.
//
// How a map uses it (the world owns a MapGrid per map instance and a copy of the map's
// canvas):
//   mapGridBuild(grid, canvas, widthInTiles, heightInTiles)  when the map is looked at;
//   each frame, for each screen that shows the map, inside the screen's drawing frames
//   with the camera drawing state set (engine camera x and y, window pixels):
//       mapViewUpdate(grid, screenId);      the camera's offset and the current area's size
//       mapViewDraw(grid, screenId, 1);     layers with z >= 0, behind the actors
//       drawActors(...);                    the actors' pass, by the caller
//       mapViewDraw(grid, screenId, 0);     layers with negative z, in front
//   mapGridDestroy(grid)                      when the map is dropped (detaches the canvas).
// mapViewDrawPasses does the last three steps with the actors' pass as a callback.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/draw_tree.h"
#include "gfx/canvas.h"

namespace qm {

struct GridEntry {
    DrawItem* item; // the placement's drawable item
    CellRect cells; // every cell the placement covers
    int32_t z;      // the item's z, so a layer's visit skips other layers' items unread
};

// A cell's entries: a run of MapGrid::entries. Runs are laid out cell by cell, row by row,
// when the grid is built, so the cells a moving view reaches are read from neighbouring
// memory; a cell that outgrows its run later moves to a larger one at the end.
struct GridCell {
    uint32_t first;    // index of its first entry
    uint32_t count;    // entries in use, in registration order
    uint32_t capacity; // length of its run
};

struct LayerView {
    double factor; // the layer's parallax speed / 100
    int32_t z;     // the layer's z
    CellRect rect; // visible cells, end-exclusive; empty at first
};

struct ScreenView {
    int32_t screen;                // the screen id
    std::vector<LayerView> layers; // one per layer of the grid, in its order
    DrawTree tree;                 // the items visible on this screen
};

struct MapGrid {
    int32_t width = 0; // in tiles
    int32_t height = 0;
    bool built = false;                             // between build and destroy
    std::vector<GridCell> cells;                    // width x height, row by row
    std::vector<GridEntry> entries;                 // the cells' runs
    std::vector<GridEntry> gathered;                // registrations while the build attaches
    bool gathering = false;                         // the build is attaching the canvas
    std::vector<GridCell*> entering;                // scratch: cells entering a view
    std::vector<CanvasLayer*> layers;               // in the order attached
    std::vector<std::unique_ptr<ScreenView>> views; // made on first update per screen
    Canvas* canvas = nullptr;                       // the attached canvas, or null
};

// The camera's top-left view offset and the screen viewport's size, window pixels.
struct MapViewWindow {
    int32_t cameraX, cameraY;
    int32_t width, height;
};

// Makes width x height empty cells, attaches the canvas (registering every placement) and
// starts with no screen views. A grid that is already built is fatal.
void mapGridBuild(MapGrid& grid, Canvas& canvas, int32_t width, int32_t height);
// Detaches the canvas if it is still attached, releases cells, layers and views.
void mapGridDestroy(MapGrid& grid);

// Brings the screen's visible tiles up to date for the camera drawing state (its x and y)
// and the current drawing area's size; makes the screen's view on first use.
void mapViewUpdate(MapGrid& grid, int32_t screen);
void mapViewUpdateAt(MapGrid& grid, int32_t screen, const MapViewWindow& window);
// Draws the screen's tiles: pass 1 those with z >= 0, pass 0 the negative ones (pass 1
// must come first in a frame). The screen must have been updated (fatal otherwise).
void mapViewDraw(MapGrid& grid, int32_t screen, int pass);
// Pass 1, the actors' pass, pass 0.
void mapViewDrawPasses(MapGrid& grid, int32_t screen, void (*actors)(void* context), void* context);

// The screen's view, or null.
ScreenView* findScreenView(MapGrid& grid, int32_t screen);

// ---------------------------------------------------------------------------------------
// Used by the canvas while it is attached to the grid

void gridAddLayer(MapGrid& grid, CanvasLayer* layer);
void gridRemoveLayer(MapGrid& grid, CanvasLayer* layer);
// Forgets every registration: empty cells, no layers, no screen views (detaching).
void gridClear(MapGrid& grid);
// The part of cells that lies on the grid (an empty rectangle when none does).
CellRect clipToGrid(const MapGrid& grid, const CellRect& cells);
// Layer views of old z take the new z (no item of either z may be registered meanwhile).
void gridRetagLayer(MapGrid& grid, int32_t oldZ, int32_t newZ);
void gridSetLayerFactor(MapGrid& grid, int32_t z, double factor);
// Adds the item to the cells it covers and to the screens whose views show one of them.
void gridRegister(MapGrid& grid, DrawItem* item, const CellRect& cells);
void gridUnregister(MapGrid& grid, DrawItem* item, const CellRect& cells);
// Takes the item out of the screens' trees, runs change (which may change the item's
// key, not its cells or z), and puts it back.
void gridRekey(MapGrid& grid, DrawItem* item, const CellRect& cells, void (*change)(void*),
               void* context);

} // namespace qm
