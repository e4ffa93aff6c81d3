/*
 * Keeps a map's spatial index of canvas items and one set of visible items per screen. A build
 * lays out each cell's entries in one packed pass. Later registrations grow a cell's run by moving
 * it to the end of the shared entries vector. Each update turns the camera into a cell rectangle
 * per layer. It inserts items from cells that enter the rectangle and withdraws items from cells
 * that leave it, so the draw trees change only at the edges. The canvas keeps the grid current
 * through the register, unregister, rekey and layer calls.
 */
#include "gfx/map_grid.h"

#include <algorithm>
#include <span>

#include "core/error.h"
#include "gfx/canvas_draw.h"
#include "gfx/screen.h"
#include "gfx/window.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "1D83826245EBB30";

// Rectangles are end-exclusive, so x0 == x1 is already empty.
bool rectEmpty(const CellRect& r) {
    return r.x0 >= r.x1 || r.y0 >= r.y1;
}

// Half-open overlap, so touching edges do not meet: {0,0,2,2} and {2,0,4,2} do not intersect.
bool intersects(const CellRect& a, const CellRect& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// With no overlap the result has x0 >= x1 or y0 >= y1. Loops over it then run zero times.
CellRect intersection(const CellRect& a, const CellRect& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// Row-major with no bounds check; x and y must lie on the grid.
GridCell& cellAt(MapGrid& grid, int32_t x, int32_t y) {
    return grid.cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(grid.width) +
                      static_cast<std::size_t>(x)];
}

// Spans only count entries, not the spare capacity.
std::span<GridEntry> runOf(MapGrid& grid, const GridCell& cell) {
    return {grid.entries.data() + cell.first, cell.count};
}

std::span<GridEntry> entriesAt(MapGrid& grid, int32_t x, int32_t y) {
    return runOf(grid, cellAt(grid, x, y));
}

// Appends to the cell's run, moving the run to the end of the entries, twice as long, when
// it is full.
void addEntry(MapGrid& grid, GridCell& cell, const GridEntry& entry) {
    // A full run is copied to a new block at the end and its old slots stay unused. Capacities go
    // 0, 2, 4, 8.
    if (cell.count == cell.capacity) {
        uint32_t capacity = cell.capacity ? cell.capacity * 2 : 2;
        auto first = static_cast<uint32_t>(grid.entries.size());
        grid.entries.resize(grid.entries.size() + capacity);
        // The copy comes after the resize, because the resize may reallocate and would invalidate
        // earlier iterators.
        std::copy_n(grid.entries.begin() + cell.first, cell.count, grid.entries.begin() + first);
        cell.first = first;
        cell.capacity = capacity;
    }
    grid.entries[cell.first + cell.count++] = entry;
}

// Lays out the registrations the build gathered: one exact run per cell, in cell order,
// each holding its entries in the order they were registered.
void layOutGathered(MapGrid& grid) {
    // The first pass counts each cell's entries into its capacity.
    for (const GridEntry& entry : grid.gathered) {
        for (int32_t y = entry.cells.y0; y < entry.cells.y1; ++y) {
            for (int32_t x = entry.cells.x0; x < entry.cells.x1; ++x)
                ++cellAt(grid, x, y).capacity;
        }
    }
    // A prefix sum gives each run's start. Capacities 2, 0, 3 give starts 0, 2, 2 and 5 entries in
    // all.
    uint32_t next = 0;
    for (GridCell& cell : grid.cells) {
        cell.first = next;
        next += cell.capacity;
    }
    grid.entries.resize(next);
    // The second pass fills the runs in registration order, and each count ends equal to its
    // capacity.
    for (const GridEntry& entry : grid.gathered) {
        for (int32_t y = entry.cells.y0; y < entry.cells.y1; ++y) {
            for (int32_t x = entry.cells.x0; x < entry.cells.x1; ++x) {
                GridCell& cell = cellAt(grid, x, y);
                grid.entries[cell.first + cell.count++] = entry;
            }
        }
    }
    grid.gathered.clear();
    grid.gathered.shrink_to_fit();
}

CellRect gridRect(const MapGrid& grid) {
    return {0, 0, grid.width, grid.height};
}

// Whether the view shows the item: a layer view of its z sees one of its cells.
bool viewShows(const ScreenView& view, const DrawItem* item, const CellRect& cells) {
    for (const LayerView& layer : view.layers) {
        if (layer.z == item->z && intersects(layer.rect, cells)) return true;
    }
    return false;
}

// Calls visit(x, y) for every grid cell of a that is not in b.
template <class Visit>
void forCellsOutside(const MapGrid& grid, const CellRect& a, const CellRect& b, Visit visit) {
    // Only a is clipped to the grid. Cells of b are skipped by jumping x to b.x1 - 1. With a
    // spanning x 0..10 and b spanning 3..6, x visits 0, 1, 2 and 6 to 9.
    CellRect area = intersection(a, gridRect(grid));
    for (int32_t y = area.y0; y < area.y1; ++y) {
        // An empty b, such as a layer's initial {0,0,0,0}, skips nothing, so a first update visits
        // every visible cell.
        bool rowInB = y >= b.y0 && y < b.y1 && b.x0 < b.x1;
        for (int32_t x = area.x0; x < area.x1; ++x) {
            if (rowInB && x >= b.x0 && x < b.x1) {
                x = b.x1 - 1;
                continue;
            }
            visit(x, y);
        }
    }
}

// The cells entering a view lie far apart in a large map (a new column crosses many rows),
// and each leads to its run and on to its items. They are asked for ahead in passes, cells
// first, then runs, then items, so that the waits for memory overlap rather than queue up;
// the insertions then follow in the usual cell order.
void insertEntering(MapGrid& grid, DrawTree& tree, const LayerView& layer, const CellRect& next) {
    // A scratch vector kept in the grid, reused by each update.
    std::vector<GridCell*>& entering = grid.entering;
    entering.clear();
    forCellsOutside(grid, next, layer.rect, [&](int32_t x, int32_t y) {
        GridCell* cell = &cellAt(grid, x, y);
        __builtin_prefetch(cell);
        entering.push_back(cell);
    });
    for (const GridCell* cell : entering) {
        std::span<GridEntry> run = runOf(grid, *cell);
        if (run.empty()) continue;
        __builtin_prefetch(&run.front());
        __builtin_prefetch(&run.back());
    }
    for (const GridCell* cell : entering) {
        for (const GridEntry& entry : runOf(grid, *cell))
            if (entry.z == layer.z) __builtin_prefetch(entry.item);
    }
    for (const GridCell* cell : entering) {
        for (const GridEntry& entry : runOf(grid, *cell))
            if (entry.z == layer.z) drawTreeInsert(tree, entry.item);
    }
}

// Entering cells are inserted before leaving cells are withdrawn; layer.rect is still the old
// rectangle during both steps.
void updateLayerView(MapGrid& grid, DrawTree& tree, LayerView& layer, const CellRect& next) {
    const CellRect old = layer.rect;
    insertEntering(grid, tree, layer, next);
    // An item leaves only when none of its cells is visible any more; it is withdrawn at
    // the first of its cells that was visible, so exactly once.
    forCellsOutside(grid, old, next, [&](int32_t x, int32_t y) {
        for (GridEntry& entry : entriesAt(grid, x, y)) {
            if (entry.z != layer.z || intersects(entry.cells, next)) continue;
            // The entry does not meet next, so every covered cell left view. The top-left cell of
            // its old visible part is visited once and triggers the removal. A tile at x 4..6 with
            // old x 3..8 and next x 10..15 is removed only at x 4.
            CellRect seen = intersection(entry.cells, old);
            if (seen.x0 == x && seen.y0 == y) drawTreeRemove(tree, entry.item);
        }
    });
    layer.rect = next;
}

// Each layer starts with an empty rectangle. A parallax speed of 50 gives factor 0.5.
ScreenView& addScreenView(MapGrid& grid, int32_t screen) {
    auto view = std::make_unique<ScreenView>();
    view->screen = screen;
    for (CanvasLayer* layer : grid.layers)
        view->layers.push_back({layer->parallaxSpeed / 100.0, layer->z, {0, 0, 0, 0}});
    drawTreeCreate(view->tree);
    view->tree.areaDrawable = currentAreaDrawable;
    grid.views.push_back(std::move(view));
    return *grid.views.back();
}

void destroyViews(MapGrid& grid) {
    for (auto& view : grid.views)
        drawTreeDestroy(view->tree);
    grid.views.clear();
}

} // namespace

void mapGridBuild(MapGrid& grid, Canvas& canvas, int32_t width, int32_t height) {
    // It is fatal when the grid is already built, has views, or has a negative size.
    if (grid.built || !grid.views.empty() || width < 0 || height < 0) FATAL_BARE();
    grid.width = width;
    grid.height = height;
    grid.cells.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), {});
    grid.built = true;
    // While the canvas attaches, registrations only collect in gathered. They are then laid out in
    // one pass.
    grid.gathering = true;
    canvasAttach(canvas, &grid);
    grid.gathering = false;
    layOutGathered(grid);
}

// The cells keep their number, so the grid stays built with every cell empty.
void gridClear(MapGrid& grid) {
    std::fill(grid.cells.begin(), grid.cells.end(), GridCell{});
    grid.entries.clear();
    grid.gathered.clear();
    grid.layers.clear();
    destroyViews(grid);
    grid.canvas = nullptr;
}

void mapGridDestroy(MapGrid& grid) {
    // The canvas is detached while still attached, then the grid is cleared and its storage
    // released.
    if (grid.canvas && grid.canvas->attached) canvasDetach(*grid.canvas);
    gridClear(grid);
    grid.cells.clear();
    grid.cells.shrink_to_fit();
    grid.entries.shrink_to_fit();
    grid.entering = {};
    grid.built = false;
}

ScreenView* findScreenView(MapGrid& grid, int32_t screen) {
    for (auto& view : grid.views) {
        if (view->screen == screen) return view.get();
    }
    return nullptr;
}

void mapViewUpdate(MapGrid& grid, int32_t screen) {
    const GraphicsState& gfx = graphicsState();
    mapViewUpdateAt(grid, screen,
                    {gfx.camera.x, gfx.camera.y, gfx.screen.area.w, gfx.screen.area.h});
}

void mapViewUpdateAt(MapGrid& grid, int32_t screen, const MapViewWindow& window) {
    if (!grid.built) FATAL_BARE();
    ScreenView* view = findScreenView(grid, screen);
    if (!view) view = &addScreenView(grid, screen);
    // Cell size in window pixels. With 32-pixel cells, camera x 100 gives column 3, since integer
    // division truncates.
    const int32_t cellPixels = kTilePixels * graphicsState().scale;
    const int32_t cameraX = window.cameraX / cellPixels;
    const int32_t cameraY = window.cameraY / cellPixels;
    // Two cells more than the viewport, so partly visible tiles at the right and bottom
    // edges stay in the set.
    const int32_t columns = window.width / cellPixels + 2;
    const int32_t rows = window.height / cellPixels + 2;
    for (LayerView& layer : view->layers) {
        // A layer's first column is factor times the camera column: factor 0.5 at column 10 gives
        // column 5.
        auto x0 = static_cast<int32_t>(layer.factor * cameraX);
        auto y0 = static_cast<int32_t>(layer.factor * cameraY);
        updateLayerView(grid, view->tree, layer, {x0, y0, x0 + columns, y0 + rows});
    }
}

void mapViewDraw(MapGrid& grid, int32_t screen, int pass) {
    ScreenView* view = findScreenView(grid, screen);
    // Drawing a screen that was never updated is fatal.
    if (!view) FATAL_BARE();
    drawCanvasItems(view->tree, pass);
}

void mapViewDrawPasses(MapGrid& grid, int32_t screen, void (*actors)(void* context),
                       void* context) {
    mapViewDraw(grid, screen, 1);
    if (actors) actors(context);
    mapViewDraw(grid, screen, 0);
}

// ---------------------------------------------------------------------------------------
// Changes from the attached canvas

void gridAddLayer(MapGrid& grid, CanvasLayer* layer) {
    // The new layer starts empty in each view and is filled on the next update.
    grid.layers.push_back(layer);
    for (auto& view : grid.views)
        view->layers.push_back({layer->parallaxSpeed / 100.0, layer->z, {0, 0, 0, 0}});
}

void gridRemoveLayer(MapGrid& grid, CanvasLayer* layer) {
    std::erase(grid.layers, layer);
    // View layers are matched by z, so layers sharing a z all leave together.
    for (auto& view : grid.views)
        std::erase_if(view->layers, [&](const LayerView& v) { return v.z == layer->z; });
}

void gridRetagLayer(MapGrid& grid, int32_t oldZ, int32_t newZ) {
    for (auto& view : grid.views) {
        for (LayerView& layer : view->layers) {
            if (layer.z == oldZ) layer.z = newZ;
        }
    }
}

void gridSetLayerFactor(MapGrid& grid, int32_t z, double factor) {
    for (auto& view : grid.views) {
        for (LayerView& layer : view->layers) {
            if (layer.z == z) layer.factor = factor;
        }
    }
}

void gridRegister(MapGrid& grid, DrawItem* item, const CellRect& cells) {
    // cellAt has no bounds check, so cells must already lie on the grid, as clipToGrid gives.
    if (!grid.built) FATAL_BARE();
    if (grid.gathering) {
        // No screen views exist while the grid is built.
        grid.gathered.push_back({item, cells, item->z});
        return;
    }
    for (int32_t y = cells.y0; y < cells.y1; ++y) {
        for (int32_t x = cells.x0; x < cells.x1; ++x)
            addEntry(grid, cellAt(grid, x, y), {item, cells, item->z});
    }
    // Trees that already show one of the item's cells take it now, keeping the invariant between
    // updates.
    for (auto& view : grid.views) {
        if (viewShows(*view, item, cells)) drawTreeInsert(view->tree, item);
    }
}

void gridUnregister(MapGrid& grid, DrawItem* item, const CellRect& cells) {
    if (grid.gathering) {
        std::erase_if(grid.gathered, [&](const GridEntry& e) { return e.item == item; });
        return;
    }
    for (int32_t y = cells.y0; y < cells.y1; ++y) {
        for (int32_t x = cells.x0; x < cells.x1; ++x) {
            std::span<GridEntry> run = entriesAt(grid, x, y);
            // remove_if keeps the order of the rest. Only count shrinks, and the run keeps its
            // capacity.
            auto kept = std::remove_if(run.begin(), run.end(),
                                       [&](const GridEntry& e) { return e.item == item; });
            cellAt(grid, x, y).count = static_cast<uint32_t>(kept - run.begin());
        }
    }
    for (auto& view : grid.views) {
        if (viewShows(*view, item, cells)) drawTreeRemove(view->tree, item);
    }
}

void gridRekey(MapGrid& grid, DrawItem* item, const CellRect& cells, void (*change)(void*),
               void* context) {
    std::vector<DrawTree*> shown;
    // The item leaves every tree that shows it before change runs, and returns after.
    for (auto& view : grid.views) {
        if (!viewShows(*view, item, cells)) continue;
        drawTreeRemove(view->tree, item);
        shown.push_back(&view->tree);
    }
    change(context);
    for (DrawTree* tree : shown)
        drawTreeInsert(*tree, item);
}

CellRect clipToGrid(const MapGrid& grid, const CellRect& cells) {
    CellRect clipped = intersection(cells, gridRect(grid));
    // Every empty result becomes {0,0,0,0}.
    if (rectEmpty(clipped)) return {0, 0, 0, 0};
    return clipped;
}

} // namespace qm
