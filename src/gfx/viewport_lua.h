#pragma once
// Viewport values seen from scripts: the element types "viewport length", "viewport
// position", "viewport dimension" and "viewport rectangle".
//
// A handle is a userdata holding its kind and a pointer to a handle record shared by a
// composite handle and the length handles of its components. The record points at the
// owner's data (a length, position or rectangle that some element owns) and carries the
// owner's change callback. Component handles are made on first read and kept alive by
// registry references cached in the record, so repeated reads give the same handle.
//
// Writes never leave a half-changed value behind: they work on a scratch copy, validate it
// (a position needs both lengths, a rectangle is completed from its parent) and only then
// write it back and call the owner's callback. Parse and validation failures become Lua
// argument errors on the value and the owner's data keeps its old value.
//
// Lifetime: when the owner's data goes away the owner marks the record stale
// (releaseViewportHandle), which also releases the component references; every later
// access through any handle of that record raises "Stale viewport type". The record is
// freed by the last finaliser of the handles that share it, so it outlives the owner's
// data only as a stale record.
#include <lua.hpp>

#include "gfx/viewport.h"
#include "script/registry_ref.h"

namespace qm {

struct ElementType;

enum ViewportHandleKind : int32_t {
    VIEWPORT_LENGTH = 0,          // a standalone length
    VIEWPORT_POSITION = 1,        // a position
    VIEWPORT_POSITION_X = 2,      // its x
    VIEWPORT_POSITION_Y = 3,      // its y
    VIEWPORT_RECT_POSITION = 4,   // a rectangle's top-left corner, moving the rectangle
    VIEWPORT_RECT_POSITION_X = 5, // its x
    VIEWPORT_RECT_POSITION_Y = 6, // its y
    VIEWPORT_DIMENSION = 7,       // a rectangle's size
    VIEWPORT_WIDTH = 8,           // x2 - x1; writing moves x2
    VIEWPORT_HEIGHT = 9,          // y2 - y1; writing moves y2
    VIEWPORT_RECTANGLE = 10,      // a rectangle
    VIEWPORT_X1 = 11,             // its corners x1, y1, x2, y2
    VIEWPORT_Y1 = 12,
    VIEWPORT_X2 = 13,
    VIEWPORT_Y2 = 14,
    VIEWPORT_KIND_COUNT = 15,
};

// Tells the owner that the value behind a handle changed.
using ViewportChangeCallback = void (*)(lua_State* L, void* userData);

constexpr int kReleasedReference = -3; // component handle alive, its reference released

struct ViewportHandleRecord {
    void* data;                      // the owner's length, position or rectangle
    bool stale;                      // the owner's data is gone
    bool compositeGone;              // the handle that made the record was collected
    int components[CORNER_COUNT];    // registry references of component handles, -2 none
    ViewportChangeCallback onChange; // or null
    void* userData;                  // passed to onChange
};

struct ViewportHandle {
    int32_t kind;                 // ViewportHandleKind
    ViewportHandleRecord* record; // shared with the composite and its components
};

extern const ElementType kViewportLengthType;
extern const ElementType kViewportPositionType;
extern const ElementType kViewportDimensionType;
extern const ElementType kViewportRectangleType;

// Push a new handle over the owner's data. A composite kind is 1, 4, 7 or 10 with data a
// ViewportPosition (kind 1) or a ViewportRectangle (kinds 4, 7, 10).
ViewportHandle* newLengthHandle(lua_State* L, ViewportLength* length,
                                ViewportChangeCallback onChange, void* userData);
ViewportHandle* newCompositeHandle(lua_State* L, void* data, int32_t kind,
                                   ViewportChangeCallback onChange, void* userData);

// Marks the record of the handle held by the registry id stale and releases the id.
void dropViewportHandle(lua_State* L, int id);
// The owner of a cached viewport handle: whenever it lets go, the handle's record is marked
// stale first.
using ViewportHandleRef = BasicRef<dropViewportHandle>;
// The cached viewport handle inside a record that is copied as a whole; a copy makes its own.
struct ViewportRef {
    Uncopied<ViewportHandleRef> ref; // empty until the handle is first pushed
};

// Pushes the handle cached in ref, making it (newLengthHandle or newCompositeHandle) and
// caching it on first use. kind 0 takes a ViewportLength.
void pushViewportHandle(lua_State* L, ViewportHandleRef& ref, int32_t kind, void* data,
                        ViewportChangeCallback onChange, void* userData);
// The owner's data goes away: the cached handle's record becomes stale and the cache is
// dropped. Only while the Lua state exists.
void releaseViewportHandle(lua_State* L, ViewportHandleRef& ref);

// The viewport handle at index, or null when the value is none.
ViewportHandle* toViewportHandle(lua_State* L, int index);

// Assigns the value at valueArg to the composite handle at targetIndex (an element's
// position, rectangle position, dimension or rectangle field): a string in the target's
// syntax, or a compatible handle (a position or dimension to anything but a rectangle, a
// rectangle only to a rectangle).
void assignComposite(lua_State* L, int targetIndex, int valueArg);
// Assigns the value at valueArg to an element's length field: a string (no infinity), a
// length handle (copied with the target's axis) or nil (omitted, where allowed).
void assignLength(lua_State* L, int valueArg, ViewportLength& target, ViewportAxis axis,
                  bool allowOmission);

} // namespace qm
