// Attaching canvases, registering their placements, the animation step and MENU drawing.
#include <algorithm>
#include <cstdint>

#include "core/error.h"
#include "defs/transform.h"
#include "gfx/canvas.h"
#include "gfx/canvas_draw.h"
#include "gfx/map_grid.h"
#include "gfx/screen.h"
#include "gfx/tileset.h"
#include "gfx/window.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "2D8FC927976DC9E";

// Two states match only when all five fields are equal; stepKind and canvasDetach use this to tell
// placements still following their kind's shared animation from placements that have their own.
bool sameState(const AnimationState& a, const AnimationState& b) {
    return a.speed == b.speed && a.elapsed == b.elapsed && a.position == b.position &&
           a.played == b.played && a.index == b.index;
}

// The frame's texture pointer as an integer, kept in the draw key; drawItem casts it back to a
// texture set pointer.
uint64_t storeOf(const TileFrame& frame) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(frame.textures));
}

// Only MAP and MENU canvases can be attached, registered or detached; any other kind is fatal.
void checkKind(const Canvas& canvas) {
    if (canvas.kind != CANVAS_MAP && canvas.kind != CANVAS_MENU) FATAL_BARE();
}

// Carries the new store and frame through the void* context, so the same applyFrameChange can run
// directly or as the grid's callback.
struct FrameChange {
    TilePlacement* placement;
    uint64_t store;
    int32_t frame;
};

void applyFrameChange(void* context) {
    auto* change = static_cast<FrameChange*>(context);
    change->placement->frame.store = change->store;
    change->placement->frame.frame = change->frame;
}

// The frame is part of the drawable item's key: a registered item leaves its trees while
// the frame changes.
void setPlacementFrame(TilePlacement& placement, uint64_t store, int32_t frame) {
    // An unchanged frame returns early and spares a removal and reinsertion.
    if (placement.frame.store == store && placement.frame.frame == frame) return;
    FrameChange change{&placement, store, frame};
    Canvas& canvas = *placement.kind->canvas;
    // A detached canvas holds its items in no tree, so the key can change in place.
    if (!canvas.attached) {
        applyFrameChange(&change);
    } else if (canvas.kind == CANVAS_MENU) {
        drawTreeRemove(*canvas.tree, &placement.item);
        applyFrameChange(&change);
        drawTreeInsert(*canvas.tree, &placement.item);
    } else {
        // The grid gets the callback and the placement's stored cells, so the key changes while
        // the item is out of its trees.
        gridRekey(*canvas.map, &placement.item, placement.cells, applyFrameChange, &change);
    }
}

// A placement may stand at any 32-bit cell, far outside every map: what is worked out from
// its cell saturates at the ends of the range instead of overflowing (no grid reaches there).
int32_t saturated(int64_t value) {
    // For example, column 2147483000 plus width 1000 gives 2147484000, which clamps to 2147483647.
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The cells covered by the placement's tile, turned a quarter when the transform says so.
CellRect coveredCells(const TilePlacement& placement) {
    const Tile& tile = *placement.kind->tile;
    int32_t width = tile.width;
    int32_t height = tile.height;
    // A quarter or three-quarter turn swaps the extents: a 2-wide, 3-high tile turned a quarter
    // covers 3 columns and 2 rows, ending at column + 3 and row + 2.
    if (placement.transform & (TRANSFORM_QUARTER | TRANSFORM_THREE_QUARTERS))
        std::swap(width, height);
    return {placement.column, placement.row, saturated(int64_t{placement.column} + width),
            saturated(int64_t{placement.row} + height)};
}

int32_t menuPixels(const ViewportLength& length) {
    // The length resolved to screen pixels, divided by the graphics scale: 300 pixels at scale 3
    // give 100.
    return resolveViewportLength(length, false, false) / graphicsState().scale;
}

// kind.previous keeps the state from before the frame query, so placements still equal to it are
// known to share the kind's animation even if the query moves kind.state on.
void stepKind(TileKind& kind) {
    // prepareKind must run first; canvasAttach does that for every unprepared kind.
    if (!kind.prepared) FATAL_BARE();
    kind.inStep = false;
    kind.previous = kind.state;
    bool isStatic = false;
    TileFrame frame = tileFrameQuery(*kind.tile, kind.state, false, &isStatic);
    // A static result makes canvasAnimate stop stepping this kind and only push its frame.
    kind.animationKind = isStatic ? TILE_ANIMATION_STATIC : TILE_ANIMATION_RUNNING;
    kind.frame.store = storeOf(frame);
    kind.frame.frame = frame.frame;
    for (TilePlacement* placement : kind.placements) {
        // Placements in step with the kind take the new shared state and frame; the others keep
        // their own state and get the frame queried from it.
        if (sameState(placement->state, kind.previous)) {
            placement->state = kind.state;
            setPlacementFrame(*placement, kind.frame.store, kind.frame.frame);
        } else {
            TileFrame own = tileFrameQuery(*kind.tile, placement->state, false);
            setPlacementFrame(*placement, storeOf(own), own.frame);
        }
    }
}

} // namespace

// Resolves the kind's tile name, restarts its shared animation from a default state and records
// that state's first frame; a bad name is a recoverable error reported at the site readTiles
// recorded.
void prepareKind(TileKind& kind) {
    const Tile* tile = nullptr;
    if (const char* reason = resolveTileName(kind.canvas, kind.name.c_str(), &tile)) {
        FATAL_AT_SITE(kind.site.c_str(), [&] {
            RAISE(ERROR_RECOVERABLE, "Error with tile name %s: %s", kind.name.c_str(), reason);
        });
    }
    kind.tile = tile;
    kind.state = AnimationState{};
    kind.previous = kind.state;
    bool isStatic = false;
    TileFrame frame = tileFrameQuery(*tile, kind.state, false, &isStatic);
    kind.animationKind = isStatic ? TILE_ANIMATION_STATIC : TILE_ANIMATION_RUNNING;
    kind.frame = {storeOf(frame), frame.frame, 0};
    kind.prepared = true;
    kind.inStep = false;
}

// Makes the placement share its kind's state and frame, so the next stepKind finds them equal and
// moves the placement with the kind; inStep is cleared so a static kind pushes its frame again.
void takeKindAnimation(TilePlacement& placement) {
    placement.kind->inStep = false;
    placement.state = placement.kind->state;
    placement.frame.store = placement.kind->frame.store;
    placement.frame.frame = placement.kind->frame.frame;
}

// Fills the placement's draw item and puts it in the canvas's tree or grid; the item's texture
// points at the placement's own frame key, so later frame changes reach the drawing with no copy.
void registerPlacement(Canvas& canvas, TilePlacement& placement) {
    checkKind(canvas);
    DrawItem& item = placement.item;
    // The transform goes into the key because drawItem reads it from there.
    placement.frame.transform = placement.transform;
    item.texture = &placement.frame;
    if (canvas.kind == CANVAS_MAP) {
        // Map placements sit at cell times kTilePixels, saturated for cells far outside any map.
        item.x = saturated(int64_t{placement.column} * kTilePixels);
        item.y = saturated(int64_t{placement.row} * kTilePixels);
    } else {
        item.x = menuPixels(placement.x);
        item.y = menuPixels(placement.y);
    }
    item.z = placement.z;
    const CanvasLayer* layer = findLayerByZ(canvas, placement.z);
    // Every placement's z must match a layer of the canvas; otherwise it is fatal.
    if (!layer) FATAL_BARE();
    // The layer's speed is a percentage: 50 gives a parallax factor of 0.5.
    item.parallax = layer->parallaxSpeed / 100.0;
    item.visible = placement.visible;
    if (canvas.kind == CANVAS_MENU) {
        drawTreeInsert(*canvas.tree, &item);
        return;
    }
    // A map canvas needs its grid attached and built before placements register.
    if (!canvas.map || !canvas.map->built) FATAL_BARE();
    // The clipped cells are kept so unregistering and rekeying use exactly the cells registered.
    placement.cells = clipToGrid(*canvas.map, coveredCells(placement));
    gridRegister(*canvas.map, &item, placement.cells);
}

void unregisterPlacement(Canvas& canvas, TilePlacement& placement) {
    checkKind(canvas);
    if (canvas.kind == CANVAS_MENU) {
        drawTreeRemove(*canvas.tree, &placement.item);
    } else {
        gridUnregister(*canvas.map, &placement.item, placement.cells);
    }
}

void canvasAttach(Canvas& canvas, MapGrid* grid) {
    checkKind(canvas);
    // Fatal if already attached, or if a grid is given to a MENU canvas or withheld from a MAP
    // canvas.
    if (canvas.attached || (canvas.kind == CANVAS_MAP) != (grid != nullptr)) FATAL_BARE();
    canvas.attached = true;
    if (canvas.kind == CANVAS_MAP) {
        canvas.map = grid;
        grid->canvas = &canvas;
        // The layers reach the grid before any placement registers.
        for (CanvasLayer* layer : canvas.layers.list)
            gridAddLayer(*grid, layer);
    } else {
        // The tree is made here and freed in canvasDetach; the stamp lets canvasDraw see a later
        // graphics generation and re-register.
        canvas.tree = new DrawTree;
        drawTreeCreate(*canvas.tree);
        canvas.tree->areaDrawable = currentAreaDrawable;
        canvas.windowStamp = graphicsState().generation;
    }
    for (TileKind* kind : canvas.tiles.kinds) {
        // Kinds unprepared, new or reset by canvasDetach, are prepared and every one of their
        // placements restarts from the kind's fresh state.
        if (!kind->prepared) {
            prepareKind(*kind);
            for (TilePlacement* placement : kind->placements)
                takeKindAnimation(*placement);
        }
        for (TilePlacement* placement : kind->placements)
            registerPlacement(canvas, *placement);
    }
}

// Undoes canvasAttach and marks every kind unprepared, so the next attach resolves tile names
// again.
void canvasDetach(Canvas& canvas) {
    checkKind(canvas);
    if (!canvas.attached) FATAL_BARE();
    for (TileKind* kind : canvas.tiles.kinds) {
        for (TilePlacement* placement : kind->placements) {
            // Placements in step with the kind return to the default state; ones with their own
            // state keep it until reattachment.
            if (sameState(placement->state, kind->state)) placement->state = AnimationState{};
        }
        kind->state = AnimationState{};
        kind->previous = kind->state;
        kind->prepared = false;
        kind->inStep = false;
    }
    if (canvas.kind == CANVAS_MAP) {
        // The grid is cleared and unlinked; the tree, made by canvasAttach, is destroyed and
        // deleted.
        gridClear(*canvas.map);
        canvas.map = nullptr;
    } else {
        drawTreeDestroy(*canvas.tree);
        delete canvas.tree;
        canvas.tree = nullptr;
    }
    canvas.attached = false;
}

void canvasAnimate(Canvas& canvas, uint32_t frame) {
    if (!canvas.attached) FATAL_BARE();
    // A second call with the same frame number does nothing, so each kind steps at most once per
    // frame.
    if (canvas.animationStamp == static_cast<int64_t>(frame)) return;
    for (TileKind* kind : canvas.tiles.kinds) {
        if (kind->animationKind == TILE_ANIMATION_RUNNING) {
            stepKind(*kind);
            continue;
        }
        // A static kind whose frame is already pushed is skipped until a later call clears inStep.
        if (kind->inStep) continue;
        for (TilePlacement* placement : kind->placements)
            setPlacementFrame(*placement, kind->frame.store, kind->frame.frame);
        kind->inStep = true;
    }
    canvas.animationStamp = frame;
}

// Draws one pass of a MENU canvas; fatal for a MAP canvas or a detached one.
void canvasDraw(Canvas& canvas, int pass) {
    if (canvas.kind != CANVAS_MENU || !canvas.attached) FATAL_BARE();
    const uint32_t generation = graphicsState().generation;
    // Menu pixel positions depend on the graphics state, so a new generation re-registers every
    // placement to recompute them before drawing.
    if (canvas.windowStamp != generation) {
        for (TilePlacement* placement : canvas.tiles.placements) {
            unregisterPlacement(canvas, *placement);
            registerPlacement(canvas, *placement);
        }
        canvas.windowStamp = generation;
    }
    drawCanvasItems(*canvas.tree, pass);
}

// Sets the placement's frame from its own state and clears inStep, so a static kind pushes its
// shared frame again on the next animation step.
void placePlacementAnimation(TilePlacement& placement) {
    placement.kind->inStep = false;
    TileFrame frame = tileFrameQuery(*placement.kind->tile, placement.state, true);
    setPlacementFrame(placement, storeOf(frame), frame.frame);
}

} // namespace qm
