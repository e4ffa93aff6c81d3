#pragma once
// Viewport units: screen-space sizes and places given as sums of amounts in several units,
// resolved to window pixels only when the window and the drawing area are known.
//
// A ViewportLength holds an amount per unit (screen pixels, scaled pixels, slices of
// 1/360 of the reference extent along its axis, tiles of 16 scaled pixels), or an infinity,
// or nothing at all (omitted, axis 0). Its absolute field caches the resolved pixel value
// of a finite length (kLengthUncached until resolved) and holds the marker of an infinite
// one. Positions and rectangles are pairs and quadruples of lengths with a generation stamp
// and a change counter.
//
// Caching: the window code bumps the generation counter whenever size or scale change. A
// position or rectangle whose stamp is not the current one is resolved again before use,
// which increments its change counter; so does every change of its value, which also
// clears the stamp. A rectangle may have a parent from which it fills its omitted corners;
// it remembers the parent's change counter at filling and fills again once it differs.
//
// Lifetime: lengths live inside the elements that hold them; positions and rectangles are
// taken from the two pools of ViewportPools (created at graphics start-up) and returned to
// them with their elements. Script handles to them are in viewport_lua.h.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "core/slot_pool.h"

namespace qm {

class PropertyPath;

enum ViewportAxis : int32_t {
    AXIS_OMITTED = 0,
    AXIS_VERTICAL = 1,
    AXIS_HORIZONTAL = 2,
};

// Unit codes (cameras name their resolution with them).
enum ViewportUnit : int32_t {
    UNIT_UNSET = 0,
    UNIT_SCREEN_PIXELS = 1,
    UNIT_PIXELS = 2,
    UNIT_SLICES = 3,
    UNIT_TILES = 4,
};

// The unit a unit word names ("PIXELS", "TILE", ...), or UNIT_UNSET.
ViewportUnit unitOfWord(std::string_view word);

constexpr int32_t kLengthUncached = std::numeric_limits<int32_t>::min();
constexpr int32_t kLengthPlusInfinity = std::numeric_limits<int32_t>::max();
constexpr int32_t kLengthMinusInfinity = std::numeric_limits<int32_t>::min() + 1;
constexpr int32_t kSlicesPerExtent = 360;

struct ViewportLength {
    int32_t absolute = kLengthUncached; // cached pixels, or an infinity marker
    int32_t screenPixels = 0;           // window pixels
    int32_t pixels = 0;                 // scaled pixels: scale window pixels each
    int32_t slices = 0;                 // 1/360 of the reference extent along the axis
    int32_t tiles = 0;                  // 16 scaled pixels
    int32_t axis = AXIS_OMITTED;        // ViewportAxis; omitted when 0
};

inline bool lengthIsOmitted(const ViewportLength& length) {
    return length.axis == AXIS_OMITTED;
}
inline bool lengthIsInfinite(const ViewportLength& length) {
    return length.absolute == kLengthPlusInfinity || length.absolute == kLengthMinusInfinity;
}
// Unit by unit, with the axis of a. An omitted operand leaves the other as it is; an
// infinite one wins. Two set lengths of different axes are a fault of the engine (fatal).
ViewportLength lengthSum(const ViewportLength& a, const ViewportLength& b);
ViewportLength lengthDifference(const ViewportLength& a, const ViewportLength& b);

struct ViewportPosition {
    uint32_t stamp = 0;   // generation it was resolved in; 0: resolve before use
    uint32_t changes = 0; // bumped by every change and every resolution
    ViewportLength x;     // horizontal
    ViewportLength y;     // vertical
};

enum RectangleCorner : int { CORNER_X1, CORNER_Y1, CORNER_X2, CORNER_Y2, CORNER_COUNT };

struct ViewportRectangle {
    uint32_t stamp = 0;                  // generation it was resolved in; 0: resolve before use
    uint32_t changes = 0;                // bumped by every change and every resolution
    ViewportLength x1, y1;               // top-left corner
    ViewportLength x2, y2;               // bottom-right corner (the size while x1, y1 omitted)
    uint8_t allowInfinite = 0;           // corners may be infinite
    uint8_t allowOmission = 0;           // corners may be omitted (filled from the parent)
    ViewportRectangle* parent = nullptr; // where omitted corners come from, or null
    uint8_t relativeToParent = 0;        // take the parent moved to the origin (= allowOmission)
    uint8_t filled[CORNER_COUNT] = {};   // which corners came from the parent
    uint32_t parentChanges = 0;          // the parent's change counter when they were filled
};

ViewportLength& rectangleCorner(ViewportRectangle& rect, int corner);
const ViewportLength& rectangleCorner(const ViewportRectangle& rect, int corner);
// The axis a corner's length has.
inline ViewportAxis cornerAxis(int corner) {
    return corner % 2 == 0 ? AXIS_HORIZONTAL : AXIS_VERTICAL;
}

// A new rectangle with all corners omitted.
void initRectangle(ViewportRectangle& rect, bool allowInfinite, bool allowOmission,
                   ViewportRectangle* parent);
// ((0 SLICES, 0 SLICES), (360 SLICES, 360 SLICES)).
void resetRectangleFull(ViewportRectangle& rect);
// Records a change: the counter grows and the next use resolves again.
void markChanged(ViewportRectangle& rect);
void markChanged(ViewportPosition& position);
// Whether a stamp belongs to the current generation.
bool stampIsCurrent(uint32_t stamp);

// ---------------------------------------------------------------------------------------
// Text

// Fills an unset length ("Overwriting existing value" otherwise). An empty or blank text is
// omitted ("Viewport length omission not allowed in this context" unless allowed); exactly
// INF, +INF or -INF is infinite ("Infinite viewport lengths not allowed in this context"
// unless allowed); otherwise terms of an optional lone sign, an integer and a unit word. An
// unknown unit is "Failed to interpret <word>", a text ending inside a term "Failed to
// interpret <text>".
void parseViewportLength(const char* text, ViewportLength& length, ViewportAxis axis,
                         bool allowInfinite, bool allowOmission);
// The text form, appended to out: empty when omitted, "+INF"/"-INF", else the non-zero
// units in the order slices, tiles, pixels, screen pixels ("3 TILES - 2 PIXELS"), or
// "0 PIXELS" when all are zero.
void viewportLengthText(const ViewportLength& length, std::string& out);

// "(s,s)": x horizontal, y vertical, neither omitted nor infinite; a blank component is
// "Failed to interpret <text>".
void parseViewportPosition(ViewportPosition& position, const char* text);
// "(s,s)" becomes the top-left corner, keeping the size: x1 and y1 must be omitted
// ("Overwriting existing value" otherwise). Not for rectangles that allow infinity (fatal).
void moveRectangle(ViewportRectangle& rect, const char* text);
// "(sxs)" becomes the size: x2 and y2 must be omitted ("Overwriting existing value"
// otherwise). While x1, y1 are omitted x2, y2 hold the size. Not for rectangles that allow
// infinity (fatal).
void sizeRectangle(ViewportRectangle& rect, const char* text);
// "((s,s),(s,s))" with the rectangle's own switches; the corners count as set explicitly.
void parseViewportRectangle(ViewportRectangle& rect, const char* text);

// The same placement and sizing by lengths, without the overwrite check: the near edge of
// an axis moves and the far one keeps the size; the far edge becomes near edge plus extent
// (the extent itself while the near edge is omitted).
void placeRectangle(ViewportRectangle& rect, const ViewportLength& x, const ViewportLength& y);
void sizeRectangle(ViewportRectangle& rect, const ViewportLength& width,
                   const ViewportLength& height);
void placeRectangleEdge(ViewportRectangle& rect, ViewportAxis axis, const ViewportLength& near);
void sizeRectangleEdge(ViewportRectangle& rect, ViewportAxis axis, const ViewportLength& extent);

// The same parsers fed with the value of the property whose key is at depth.
void readViewportLength(PropertyPath& path, uint32_t depth, ViewportLength& length,
                        ViewportAxis axis, bool allowInfinite, bool allowOmission);
void readViewportPosition(PropertyPath& path, uint32_t depth, ViewportPosition& position);
void readViewportRectangle(PropertyPath& path, uint32_t depth, ViewportRectangle& rect);
void readRectanglePosition(PropertyPath& path, uint32_t depth, ViewportRectangle& rect);
void readRectangleSize(PropertyPath& path, uint32_t depth, ViewportRectangle& rect);

// ---------------------------------------------------------------------------------------
// Validation and resolution

// Fills omitted corners (and those filled before) from the parent when omissions are
// allowed and fill is requested, then checks: "Incomplete viewport rectangle" when a corner
// is omitted without omissions allowed, "Viewport rectangle does not allow infinite
// lengths" when one is infinite without infinity allowed.
void completeRectangle(ViewportRectangle& rect, bool fill);
// "Missing essential information for viewport length" unless both lengths are set.
void requirePosition(const ViewportPosition& position);

// Window pixels, or the infinity marker. Normal: the applied scale and, as reference
// extent, the drawing area or the window. Logical: the scale and size of the Window
// settings, scaled by the drawing area's share of the window width when asked. Omitted
// lengths are a fault (fatal).
int32_t resolveViewportLength(const ViewportLength& length, bool useDrawingArea, bool logical);
// Resolves the corners against the window into their absolute fields and stamps the
// rectangle; x2 < x1 or y2 < y1 is the fatal "Viewport rectangle dimensions negative".
void resolveRectangle(ViewportRectangle& rect);
// Brings the rectangle up to date before use: fills from the parent again when the parent
// changed, resolves when its stamp is old.
void refreshRectangle(ViewportRectangle& rect);
// The same for a position, resolved against the drawing area or the window.
void refreshPosition(ViewportPosition& position, bool useDrawingArea);

struct PixelPoint {
    int32_t x = 0, y = 0;
};
// The centre in scaled pixels, after refreshing; every corner must be finite (fatal).
PixelPoint rectangleCenter(ViewportRectangle& rect);

// Refreshes the rectangle and opens a drawing frame with its resolved edges; close it with
// popViewport(&rect).
void pushViewportRect(ViewportRectangle& rect);

// ---------------------------------------------------------------------------------------
// Pools

struct ViewportPools {
    SlotPool positions;  // ViewportPosition records
    SlotPool rectangles; // ViewportRectangle records
    bool created = false;
};

// The viewport pools' part of the engine record.
ViewportPools& viewportPools();

// Graphics start-up and shutdown. Creating them twice is an internal fault.
void viewportPoolsCreate();
void viewportPoolsDestroy();

ViewportPosition* viewportPositionCreate();
void viewportPositionDestroy(ViewportPosition* position);
ViewportRectangle* viewportRectangleCreate(bool allowInfinite, bool allowOmission,
                                           ViewportRectangle* parent);
void viewportRectangleDestroy(ViewportRectangle* rect);

} // namespace qm
