#pragma once
// The script elements of canvases: "canvas", "canvas tile container", "canvas tile",
// "canvas layer container" and "canvas layer".
//
// A map or menu shows its canvas through canvasPushHandle. The canvas's handle, its two
// container handles, and each layer's and placement's handle are made once and cached
// through registry references, so repeated reads give the same handle. When a canvas,
// layer or placement is released its handles go stale (a placement's viewport-length and
// "animation" handles too); every access through a stale handle raises "Stale <type>" on
// argument 1.
#include <lua.hpp>

namespace qm {

struct Canvas;
struct CanvasLayer;
struct ElementType;
struct TilePlacement;

extern const ElementType kCanvasType;
extern const ElementType kCanvasTileContainerType;
extern const ElementType kCanvasTileType;
extern const ElementType kCanvasLayerContainerType;
extern const ElementType kCanvasLayerType;

// Pushes the canvas's "canvas" handle.
void canvasPushHandle(lua_State* L, Canvas& canvas);
// Marks the canvas's handle and its two container handles stale (its owner is going).
void canvasStaleHandle(lua_State* L, Canvas& canvas);

// Shared by the binding files: pushes the cached handle of a layer or a placement.
void pushLayerHandle(lua_State* L, CanvasLayer& layer);
void pushTileHandle(lua_State* L, TilePlacement& placement);

} // namespace qm
