/*
 * Creates, finishes, copies and destroys canvases, and changes their layers, tile kinds and
 * placements. Records are built in place in slots of the drawing pools and torn down by destructor
 * and release. Changes to placements or layers bump the canvas's revision, and while attached a
 * placement is unregistered before its key changes and registered again after. Releasing a record
 * marks its cached script handles stale.
 */
#include "gfx/canvas.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <new>

#include "core/container_state.h"
#include "core/error.h"
#include "defs/registry.h"
#include "defs/scalars.h"
#include "defs/value_messages.h"
#include "gfx/map_grid.h"
#include "gfx/tileset.h"
#include "gfx/viewport_lua.h"
#include "gfx/window.h"
#include "script/element.h"
#include "script/script_state.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "C0867C1D8143452";

DrawingPools& pools() {
    return containerState().drawing;
}

// The record is value-initialised inside a pool slot; returnRecord must be used to give it back,
// running the destructor before the slot is released.
template <class T> T* takeRecord(SlotPool& pool) {
    return new (poolAllocate(pool)) T{};
}

template <class T> void returnRecord(SlotPool& pool, T* record) {
    record->~T();
    poolRelease(pool, record);
}

// Marks a cached handle stale; nothing to do when none was ever made. Once the Lua state
// is closed no handle is left to mark.
void staleHandle(CachedElement& ref) {
    // After the Lua state has closed, the reference is only reset.
    if (!ref.empty() && scriptState().lua) staleCachedElement(scriptState().lua, ref);
    ref.reset();
}

// Viewport-length handles of x and y are released rather than marked stale.
void releaseLengthHandle(ViewportHandleRef& ref) {
    if (!ref.empty() && scriptState().lua) releaseViewportHandle(scriptState().lua, ref);
    ref.reset();
}

TileKind* newKind(Canvas& canvas, const char* name) {
    TileKind* kind = takeRecord<TileKind>(pools().tileKinds);
    kind->canvas = &canvas;
    kind->name = name;
    // A new kind stays unresolved until prepareKind resolves it while the canvas is attached.
    kind->animationKind = TILE_ANIMATION_UNRESOLVED;
    canvas.tiles.kinds.push_back(kind);
    return kind;
}

CanvasLayer* newLayer(Canvas& canvas, const char* name, int32_t z, int32_t parallaxSpeed) {
    CanvasLayer* layer = takeRecord<CanvasLayer>(pools().canvasLayers);
    layer->canvas = &canvas;
    layer->name = name;
    layer->z = z;
    layer->parallaxSpeed = parallaxSpeed;
    canvas.layers.list.push_back(layer);
    return layer;
}

void releasePlacement(TilePlacement* placement) {
    staleHandle(placement->handle);
    staleHandle(placement->animationHandle);
    releaseLengthHandle(placement->xHandle);
    releaseLengthHandle(placement->yHandle);
    returnRecord(pools().tilePlacements, placement);
}

void releaseLayer(CanvasLayer* layer) {
    staleHandle(layer->handle);
    returnRecord(pools().canvasLayers, layer);
}

// "LAYER_<z>", or "LAYER_<z>_<n>" with the first n from 1 that gives a free name.
std::string automaticLayerName(const Canvas& canvas, int32_t z) {
    // 64 bytes holds "LAYER_" plus two 32-bit integers with signs and the separator.
    char name[64];
    std::snprintf(name, sizeof name, "LAYER_%d", z);
    // For z = 3, "LAYER_3" is tried first, then "LAYER_3_1", "LAYER_3_2" and so on until no layer
    // has the name.
    for (int n = 1; findLayerByName(canvas, name); ++n)
        std::snprintf(name, sizeof name, "LAYER_%d_%d", z, n);
    return name;
}

bool isAttachedMap(const Canvas& canvas) {
    return canvas.attached && canvas.kind == CANVAS_MAP;
}

// Returns a separate list, so callers can remove or re-register placements while walking it
// without disturbing canvas.tiles.placements.
std::vector<TilePlacement*> placementsOnZ(const Canvas& canvas, int32_t z) {
    std::vector<TilePlacement*> found;
    for (TilePlacement* placement : canvas.tiles.placements) {
        if (placement->z == z) found.push_back(placement);
    }
    return found;
}

} // namespace

// The sizes come in the order AnimationSequence, TilePlacement, TileKind, CanvasLayer.
DrawingPoolSlotSizes drawingPoolSlotSizes() {
    return {sizeof(AnimationSequence), sizeof(TilePlacement), sizeof(TileKind),
            sizeof(CanvasLayer)};
}

// ---------------------------------------------------------------------------------------
// Lifetime

Canvas* canvasCreate(int32_t kind) {
    // Any other kind is fatal.
    if (kind != CANVAS_MAP && kind != CANVAS_MENU) FATAL_BARE();
    auto* canvas = new Canvas;
    canvas->kind = kind;
    // The containers point back at their canvas so handles on them can reach it.
    canvas->tiles.canvas = canvas;
    canvas->layers.canvas = canvas;
    return canvas;
}

void canvasDestroy(Canvas* canvas) {
    // Detaching first takes the placements' items out of the grid or tree before the placements
    // are released below.
    if (canvas->attached) canvasDetach(*canvas);
    staleHandle(canvas->handle);
    staleHandle(canvas->tiles.handle);
    staleHandle(canvas->layers.handle);
    for (TilePlacement* placement : canvas->tiles.placements)
        releasePlacement(placement);
    // Kinds are returned after the placements that point at them.
    for (TileKind* kind : canvas->tiles.kinds)
        returnRecord(pools().tileKinds, kind);
    for (CanvasLayer* layer : canvas->layers.list)
        releaseLayer(layer);
    delete canvas;
}

void canvasFinish(Canvas& canvas) {
    for (const TilePlacement* placement : canvas.tiles.placements) {
        // Only placements whose z has no layer get an automatic one. Layers still without a z
        // never match findLayerByZ.
        if (!findLayerByZ(canvas, placement->z))
            newLayer(canvas, automaticLayerName(canvas, placement->z).c_str(), placement->z,
                     kDefaultParallaxSpeed);
    }
    for (CanvasLayer* layer : canvas.layers.list) {
        // A layer read by name but never given a Z is reported as missing its z value.
        if (layer->z == kUnsetInteger) missingEssentialFor("z value");
        if (layer->parallaxSpeed == kUnsetInteger) layer->parallaxSpeed = kDefaultParallaxSpeed;
    }
}

Canvas* canvasCopy(const Canvas& canvas) {
    // The tileset list is shared with the copy, not duplicated.
    Canvas* copy = canvasCreate(canvas.kind);
    copy->tilesets = canvas.tilesets;
    for (const TileKind* kind : canvas.tiles.kinds)
        newKind(*copy, kind->name.c_str())->site = kind->site;
    for (const TilePlacement* placement : canvas.tiles.placements) {
        // Kinds are copied in the same order, so a kind's index in the source gives its copy. For
        // example, source index 2 maps to copy->tiles.kinds[2].
        auto at = std::find(canvas.tiles.kinds.begin(), canvas.tiles.kinds.end(), placement->kind);
        TileKind* kind =
            copy->tiles.kinds[static_cast<std::size_t>(at - canvas.tiles.kinds.begin())];
        // appendPlacement neither makes layers nor registers, which suits a detached copy. The
        // layers are copied below with their names as they stand.
        appendPlacement(*copy, kind, placement->column, placement->row, &placement->x,
                        &placement->y, placement->z, placement->transform);
    }
    // Handles are not copied; the copy makes its own when scripts ask.
    for (const CanvasLayer* layer : canvas.layers.list)
        newLayer(*copy, layer->name.c_str(), layer->z, layer->parallaxSpeed);
    return copy;
}

// ---------------------------------------------------------------------------------------
// Layers

CanvasLayer* findLayerByName(const Canvas& canvas, const char* name) {
    for (CanvasLayer* layer : canvas.layers.list) {
        if (layer->name == name) return layer;
    }
    return nullptr;
}

CanvasLayer* findLayerByZ(const Canvas& canvas, int32_t z) {
    for (CanvasLayer* layer : canvas.layers.list) {
        // A layer whose z is still unset is never found, even when z itself is kUnsetInteger.
        if (layer->z == z && layer->z != kUnsetInteger) return layer;
    }
    return nullptr;
}

CanvasLayer* addLayer(Canvas& canvas, const char* name, int32_t z, int32_t parallaxSpeed) {
    // Two layers with the same z are fatal.
    if (findLayerByZ(canvas, z)) FATAL_BARE();
    CanvasLayer* layer = newLayer(canvas, name, z, parallaxSpeed);
    // Only an attached MAP canvas has a grid to tell.
    if (isAttachedMap(canvas)) gridAddLayer(*canvas.map, layer);
    return layer;
}

CanvasLayer* addReadLayer(Canvas& canvas, const char* name) {
    // Z and parallax stay unset until readLayerEntry fills them; canvasFinish then checks z and
    // defaults parallax.
    return newLayer(canvas, name, kUnsetInteger, kUnsetInteger);
}

CanvasLayer* ensureLayer(Canvas& canvas, int32_t z) {
    if (CanvasLayer* layer = findLayerByZ(canvas, z)) return layer;
    return addLayer(canvas, automaticLayerName(canvas, z).c_str(), z, kDefaultParallaxSpeed);
}

void deleteLayer(Canvas& canvas, CanvasLayer* layer) {
    // Every placement on the layer's z goes first, each unregistered while attached, before the
    // grid drops the layer.
    for (TilePlacement* placement : placementsOnZ(canvas, layer->z))
        removePlacement(canvas, placement);
    if (isAttachedMap(canvas)) gridRemoveLayer(*canvas.map, layer);
    std::erase(canvas.layers.list, layer);
    releaseLayer(layer);
}

void setLayerZ(Canvas& canvas, CanvasLayer* layer, int32_t z) {
    ++canvas.revision;
    // Placements are gathered by the old z and unregistered under it. The grid is retagged, then
    // each placement takes the new z and is registered again, so no item's key changes while it is
    // in a tree.
    std::vector<TilePlacement*> moving = placementsOnZ(canvas, layer->z);
    if (canvas.attached) {
        for (TilePlacement* placement : moving)
            unregisterPlacement(canvas, *placement);
    }
    if (isAttachedMap(canvas)) gridRetagLayer(*canvas.map, layer->z, z);
    layer->z = z;
    for (TilePlacement* placement : moving) {
        placement->z = z;
        if (canvas.attached) registerPlacement(canvas, *placement);
    }
}

void setLayerParallax(Canvas& canvas, CanvasLayer* layer, int32_t parallaxSpeed) {
    ++canvas.revision;
    layer->parallaxSpeed = parallaxSpeed;
    if (!canvas.attached) return;
    // A speed of 50 gives a factor of 0.5. It is written to the grid layer and straight into each
    // item.
    const double factor = parallaxSpeed / 100.0;
    if (canvas.kind == CANVAS_MAP) gridSetLayerFactor(*canvas.map, layer->z, factor);
    for (TilePlacement* placement : placementsOnZ(canvas, layer->z))
        placement->item.parallax = factor;
}

// ---------------------------------------------------------------------------------------
// Tile kinds and placements

namespace {

Tileset* canvasTileset(const Canvas* canvas, const std::string& name) {
    // With no canvas, or a canvas without its own tilesets, there is nothing to search here.
    if (!canvas || !canvas->tilesets) return nullptr;
    for (const std::unique_ptr<Tileset>& tileset : *canvas->tilesets)
        if (tileset->name == name) return tileset.get();
    return nullptr;
}

} // namespace

const char* resolveTileName(const Canvas* canvas, const char* name, const Tile** tile) {
    std::string text = name;
    // The name splits at its last space. "forest grass" looks for tile "grass" in set "forest";
    // "forest" alone looks for tile "DEFAULT".
    std::size_t space = text.rfind(' ');
    std::string setName = space == std::string::npos ? text : text.substr(0, space);
    std::string tileName = space == std::string::npos ? "DEFAULT" : text.substr(space + 1);
    Tileset* tileset = canvasTileset(canvas, setName);
    // The canvas's own tilesets come first, then game objects of concrete type tileset, then the
    // gameArt hook when one is set.
    if (!tileset) {
        ObjectQuery query;
        query.name = setName.c_str();
        query.concreteType = CONCRETE_TILESET;
        tileset = static_cast<Tileset*>(findObject(query));
    }
    if (!tileset) {
        if (graphicsState().gameArt) tileset = graphicsState().gameArt(setName.c_str());
    }
    if (!tileset) return "No tileset with given name";
    const Tile* found = tilesetFind(*tileset, tileName.c_str());
    // On failure *tile is left untouched.
    if (!found) return "No tile with given name in tileset";
    *tile = found;
    return nullptr;
}

TileKind* findOrAddKind(Canvas& canvas, const char* name) {
    for (TileKind* kind : canvas.tiles.kinds) {
        if (kind->name == name) return kind;
    }
    TileKind* kind = newKind(canvas, name);
    // A kind made while attached is prepared at once, so its tile is resolved before any placement
    // of it is registered.
    if (canvas.attached) prepareKind(*kind);
    return kind;
}

TilePlacement* appendPlacement(Canvas& canvas, TileKind* kind, int32_t column, int32_t row,
                               const ViewportLength* x, const ViewportLength* y, int32_t z,
                               uint32_t transform) {
    ++canvas.revision;
    TilePlacement* placement = takeRecord<TilePlacement>(pools().tilePlacements);
    placement->kind = kind;
    placement->column = column;
    placement->row = row;
    if (x) placement->x = *x;
    if (y) placement->y = *y;
    placement->z = z;
    placement->transform = transform;
    // Every new placement starts visible.
    placement->visible = 1;
    kind->placements.push_back(placement);
    // A placement joining the kind clears inStep, so the kind no longer counts as having every
    // placement showing its frame.
    kind->inStep = false;
    canvas.tiles.placements.push_back(placement);
    return placement;
}

TilePlacement* placeTile(Canvas& canvas, TileKind* kind, int32_t column, int32_t row,
                         const ViewportLength* x, const ViewportLength* y, int32_t z,
                         uint32_t transform) {
    TilePlacement* placement = appendPlacement(canvas, kind, column, row, x, y, z, transform);
    // The layer is made after the placement is appended; ensureLayer also adds it to the grid of
    // an attached MAP canvas.
    ensureLayer(canvas, z);
    if (canvas.attached) {
        // The placement takes the kind's animation before registering, so its item registers with
        // the kind's current frame.
        takeKindAnimation(*placement);
        registerPlacement(canvas, *placement);
    }
    return placement;
}

void removePlacement(Canvas& canvas, TilePlacement* placement) {
    ++canvas.revision;
    // The placement leaves both lists before it is unregistered and its slot is released, which
    // also stales its handles.
    std::erase(canvas.tiles.placements, placement);
    std::erase(placement->kind->placements, placement);
    if (canvas.attached) unregisterPlacement(canvas, *placement);
    releasePlacement(placement);
}

void changePlacementKind(Canvas& canvas, TilePlacement& placement, TileKind* kind) {
    ++canvas.revision;
    std::erase(placement.kind->placements, &placement);
    kind->placements.push_back(&placement);
    kind->inStep = false;
    placement.kind = kind;
    // The placement copies the kind's shared state. The frame is taken only while attached, when
    // the kind's frame has been set.
    placement.state = kind->state;
    if (canvas.attached) placement.frame = kind->frame;
}

void setPlacementVisible(TilePlacement& placement, bool visible) {
    placement.visible = visible ? 1 : 0;
    // Both fields are set, so the drawn item follows without registering again.
    placement.item.visible = placement.visible;
}

} // namespace qm
