#pragma once
// Canvases: named layers of tileset tiles, shown by maps (MAP canvases, positioned in whole
// tiles on the map's grid) and by menus (MENU canvases, positioned in viewport lengths
// inside the menu's area).
//
// Records. A canvas owns its layers (CanvasLayer), one TileKind per distinct tile name (in
// order of first use) and its placements (TilePlacement, in creation order). Layers, kinds
// and placements come from the drawing side's slot pools and never move while they exist:
// Lua handles, the map grid and draw trees point at them. A layer is found by name or by z
// with a linear search; no two layers of a canvas share a z, and every placement's z is the
// z of a layer once the canvas is finished (a placement given a z without a layer gets an
// automatic layer "LAYER_<z>", or "LAYER_<z>_<n>" when that name is taken).
//
// Life of a canvas:
//   canvasCreate -> canvasRead (per property of the CANVAS block) -> canvasFinish
//   canvasCopy (one detached copy per map or menu instance)
//   canvasAttach / canvasDetach (while a map's grid exists, or while a menu is shown)
//   canvasDestroy (detaches first; every script handle of it goes stale)
//
// While attached, every placement is registered: its drawable item (DrawItem of the draw
// tree) holds its current frame, world position in game pixels, z, parallax factor and
// visibility, and is in the canvas's own draw tree (MENU) or in the cells of the map grid
// it covers (MAP; see map_grid.h for the per-screen views). Every change to a placement
// while attached is made as: unregister, change, register again, so an item's tree key
// never changes while it is in a tree.
//
// Animation: placements of one kind share the kind's animation state and run in step
// until a script changes a placement's own animation, after which it runs on its own.
// canvasAnimate does its step at most once per engine frame.
//
// How a map uses its canvas (a menu does the same with a MENU canvas, canvasAttach(canvas,
// nullptr) while shown and canvasDraw around its own drawing):
//   reading the MAP object:  Canvas* definition = canvasCreate(CANVAS_MAP);
//                            for each property under its CANVAS key (at depth d):
//                                canvasRead(*definition, path, d + 1);
//                            at the object's completion: canvasFinish(*definition);
//   making a map instance:   Canvas* canvas = canvasCopy(*definition);
//                            the map table's "canvas": canvasPushHandle(L, *canvas);
//   when the map is shown:   mapGridBuild(grid, *canvas, widthInTiles, heightInTiles);
//   per frame and screen:    canvasAnimate(*canvas, engineFrameNumber);
//                            mapViewUpdate(grid, screenId);  (inside the screen's frames)
//                            mapViewDrawPasses(grid, screenId, drawActors, context);
//   when the map is dropped: mapGridDestroy(grid);  (detaches the canvas)
//   releasing the instance:  canvasDestroy(canvas);    (its handles go stale)
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/draw_tree.h"
#include "core/drawing_pools.h"
#include "gfx/animation.h"
#include "gfx/animation_lua.h"
#include "gfx/viewport.h"
#include "gfx/viewport_lua.h"
#include "script/element.h"

namespace qm {

class PropertyPath;
struct Canvas;
struct MapGrid;
struct Tile;
struct Tileset;
struct TilePlacement;

// Tilesets that belong to one map's canvas and its copies rather than to the game (a map
// read from a file brings its own); their tiles are named like any tileset's.
using CanvasTilesets = std::vector<std::unique_ptr<Tileset>>;

enum CanvasKind : int32_t {
    CANVAS_MAP = 0,  // whole-tile positions on a map's grid
    CANVAS_MENU = 1, // viewport-length positions in a menu's area, its own draw tree
};

constexpr int32_t kDefaultParallaxSpeed = 100;

// What a kind's animation step reports about its tile.
enum TileAnimationKind : int32_t {
    TILE_ANIMATION_RUNNING = 0,    // an animated tile
    TILE_ANIMATION_STATIC = 1,     // a static tile
    TILE_ANIMATION_UNRESOLVED = 2, // the name has not been resolved yet
};

struct CanvasLayer {
    Canvas* canvas;        // its owner
    std::string name;      // unique in the canvas
    int32_t z;             // unique in the canvas; kUnsetInteger until read
    int32_t parallaxSpeed; // percent of the camera's motion; kUnsetInteger until read
    CachedElement handle;  // its "canvas layer" handle
};

struct TileKind {
    Canvas* canvas;                         // its owner
    std::string name;                       // "TILESET TILE", or a tileset name alone
    std::string site;                       // report context of the line that named it
    std::vector<TilePlacement*> placements; // in the order they joined
    bool prepared;                          // resolved and animation started while attached
    const Tile* tile;                       // the resolved tileset tile, null until resolved
    int32_t animationKind;                  // TileAnimationKind
    AnimationState state;                   // the shared animation state
    AnimationState previous;                // the shared state before the last step
    DrawTextureKey frame;                   // the shared current frame (texture set, frame index)
    bool inStep; // static kinds: every placement shows the kind's frame, so
                 // the animation step has nothing to do for them
};

// A placement's covered grid cells, end-exclusive.
struct CellRect {
    int32_t x0, y0, x1, y1;
};

struct TilePlacement {
    TileKind* kind;                // its tile kind
    int32_t column, row;           // MAP: position in tiles
    ViewportLength x, y;           // MENU: position in the menu's area
    int32_t z;                     // the z of its layer
    uint32_t transform;            // TransformBit flags
    uint8_t visible;               // drawn when set
    AnimationState state;          // its own animation state
    DrawTextureKey frame;          // current frame: texture set, frame index, transform
    DrawItem item;                 // what grid cells and draw trees hold
    CellRect cells;                // MAP: the grid cells covered while registered
    AnimationBinding animation;    // what its "animation" handle shows
    CachedElement handle;          // "canvas tile" handle
    ViewportHandleRef xHandle;     // MENU: viewport-length handle of x
    ViewportHandleRef yHandle;     // MENU: viewport-length handle of y
    CachedElement animationHandle; // "animation" handle
};

struct CanvasTiles {
    Canvas* canvas;                         // its owner
    std::vector<TileKind*> kinds;           // in order of first use
    std::vector<TilePlacement*> placements; // in creation order
    CachedElement handle;                   // "canvas tile container" handle
};

struct CanvasLayers {
    Canvas* canvas;                 // its owner
    std::vector<CanvasLayer*> list; // in creation order
    CachedElement handle;           // "canvas layer container" handle
};

// Not copyable (records point back at it): canvasCopy makes copies.
struct Canvas {
    Canvas() = default;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int32_t kind = CANVAS_MAP;   // CanvasKind; anything else is fatal where examined
    CanvasTiles tiles{};         // kinds and placements
    CanvasLayers layers{};       // layers
    bool attached = false;       // attached to a map grid (MAP) or its own tree (MENU)
    int64_t animationStamp = -1; // engine frame of the last animation step
    uint32_t windowStamp = 0;    // MENU: generation counter at the last layout
    uint32_t revision = 0;       // counts changes of what is placed where, on which layer
    MapGrid* map = nullptr;      // MAP: the grid attached to, or null
    std::shared_ptr<CanvasTilesets> tilesets; // its own tilesets, shared with its copies
    DrawTree* tree = nullptr;                 // MENU: its own draw tree while attached, or null
    CachedElement handle;                     // "canvas" handle
};

// The sizes of the records the drawing side's slot pools hand out (start-up creates the
// pools with them).
DrawingPoolSlotSizes drawingPoolSlotSizes();

// ---------------------------------------------------------------------------------------
// Definition and lifetime

Canvas* canvasCreate(int32_t kind);
// Detaches when attached, stales every handle, releases layers, placements and kinds.
void canvasDestroy(Canvas* canvas);

// Reads one property of a CANVAS block whose key (TILES or LAYERS) is at depth:
//   TILES: <tile name>: (column,row,z[,transformation]) ...  (MAP)
//   TILES: <tile name>: (x length,y length,z[,transformation]) ...  (MENU)
//   LAYERS: <name>: Z: <integer>  /  LAYERS: <name>: PARALLAX_SPEED: <integer>
// Errors are recoverable ("Failed to interpret ...", "Missing property", "A layer with z
// value %d already exists in canvas") or overwrite warnings ("Overwriting existing value").
void canvasRead(Canvas& canvas, PropertyPath& path, uint32_t depth);
// Reads Z or PARALLAX_SPEED of one layer, the key at depth (a LAYERS entry, or a table a
// script assigns to a new layer name).
void readLayerEntry(Canvas& canvas, CanvasLayer& layer, PropertyPath& path, uint32_t depth);
// Adds the automatic layers and checks that every layer has a z ("Missing essential
// information for z value"); parallax defaults to 100.
void canvasFinish(Canvas& canvas);
// A detached deep copy: kinds by name (not prepared), placements visible, no handles.
Canvas* canvasCopy(const Canvas& canvas);

// ---------------------------------------------------------------------------------------
// Attaching, animating, drawing

// MAP canvases attach to a grid (mapGridBuild does it), MENU canvases to no grid. Every
// tile name is resolved (fatal "Error with tile name %s: %s") and every placement
// registered. Attaching twice, a MAP canvas without a grid or a MENU one with a grid is
// fatal.
void canvasAttach(Canvas& canvas, MapGrid* grid);
// Animations go back to their start; the canvas must be attached (fatal otherwise).
void canvasDetach(Canvas& canvas);
// The animation step; frame is the engine's frame number, and a second call with the same
// number does nothing. The canvas must be attached.
void canvasAnimate(Canvas& canvas, uint32_t frame);
// MENU canvases, inside the menu's drawing frame: pass 1 draws z >= 0, pass 0 the negative
// z (the menu draws its own content in between). Lays the placements out again first when
// the window's size or scale changed since the last layout.
void canvasDraw(Canvas& canvas, int pass);

// ---------------------------------------------------------------------------------------
// Lookups and changes (also used by the script elements)

CanvasLayer* findLayerByName(const Canvas& canvas, const char* name);
CanvasLayer* findLayerByZ(const Canvas& canvas, int32_t z);
// The layer of z, made ("LAYER_<z>"...) when there is none; attached to the grid when
// the canvas is attached to one.
CanvasLayer* ensureLayer(Canvas& canvas, int32_t z);
// A layer named by a LAYERS entry, its z and parallax speed still unset (reading only).
CanvasLayer* addReadLayer(Canvas& canvas, const char* name);
// A new layer appended to the list (attached to the grid when attached); z must be free.
CanvasLayer* addLayer(Canvas& canvas, const char* name, int32_t z, int32_t parallaxSpeed);
// Removes the layer and every placement on its z; their handles go stale.
void deleteLayer(Canvas& canvas, CanvasLayer* layer);
// The new z must be free (the caller checks); placements on the layer move with it.
void setLayerZ(Canvas& canvas, CanvasLayer* layer, int32_t z);
void setLayerParallax(Canvas& canvas, CanvasLayer* layer, int32_t parallaxSpeed);

// Resolves a tile name: null on success with *tile set, else the reason ("No tileset with
// given name", "No tile with given name in tileset"). The canvas's own tilesets, when a
// canvas is given, come before the game's.
const char* resolveTileName(const Canvas* canvas, const char* name, const Tile** tile);
// The kind of that name, made (and prepared when attached) on first use.
TileKind* findOrAddKind(Canvas& canvas, const char* name);
// Starts the kind's animation and resolves its name while attached (fatal "Error with
// tile name %s: %s" when it does not resolve).
void prepareKind(TileKind& kind);
// The placement takes over its kind's shared animation state and frame.
void takeKindAnimation(TilePlacement& placement);
// Appends a visible placement as read from a definition: no layer is made, nothing is
// registered.
TilePlacement* appendPlacement(Canvas& canvas, TileKind* kind, int32_t column, int32_t row,
                               const ViewportLength* x, const ViewportLength* y, int32_t z,
                               uint32_t transform);
// A new visible placement of the kind: position from column/row (MAP) or x/y (MENU). A
// layer is made for z when there is none; registered when the canvas is attached.
TilePlacement* placeTile(Canvas& canvas, TileKind* kind, int32_t column, int32_t row,
                         const ViewportLength* x, const ViewportLength* y, int32_t z,
                         uint32_t transform);
// Removes the placement from its kind and the canvas, stales its handles, releases it.
void removePlacement(Canvas& canvas, TilePlacement* placement);

// Changes while attached: unregister before, register after.
void unregisterPlacement(Canvas& canvas, TilePlacement& placement);
void registerPlacement(Canvas& canvas, TilePlacement& placement);
// Moves the placement to another kind and takes its shared animation.
void changePlacementKind(Canvas& canvas, TilePlacement& placement, TileKind* kind);
// The placement's visibility, also in its drawable item.
void setPlacementVisible(TilePlacement& placement, bool visible);
// Places the placement's own animation at its position (a script changed it).
void placePlacementAnimation(TilePlacement& placement);

} // namespace qm
