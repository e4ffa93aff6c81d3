/*
 * Models viewport lengths as sums of four units (screen pixels, scaled pixels, slices of the
 * screen extent and tiles) and resolves them to screen pixels against the current graphics state.
 * Text such as "3 TILES - 2 PIXELS", "+INF" or "(s,s)" is parsed into lengths, positions and
 * four-corner rectangles, and lengths can be written back as text. Each resolved value carries a
 * stamp tied to the graphics generation; markChanged clears it so that the next refresh resolves
 * again. A rectangle that allows omission takes its missing corners from its parent, and re-reads
 * them whenever the parent's change counter moves. Positions and rectangles live in two slot pools
 * that must be created before any allocation and destroyed once.
 */
#include "gfx/viewport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/error.h"
#include "core/name_table.h"
#include "core/scan.h"
#include "defs/property_path.h"
#include "defs/scalars.h"
#include "defs/scan_format.h"
#include "defs/value_messages.h"
#include "gfx/window.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "4FDC4E97B75E1F6";

// Both the scratch token in readTerms and each formatted term in viewportLengthText use this size.
constexpr std::size_t kTokenSize = 81; // tokens and terms are at most 80 characters

// Unit words; singular and plural are the same unit, and two more names are synonyms.
constexpr NamedValue<ViewportUnit> kUnitWords[] = {
    {"SCREEN_PIXELS", UNIT_SCREEN_PIXELS},
    {"SCREEN_PIXEL", UNIT_SCREEN_PIXELS},
    {"PIXELS", UNIT_PIXELS},
    {"PIXEL", UNIT_PIXELS},
    {"SCALED_PIXELS", UNIT_PIXELS},
    {"SCALED_PIXEL", UNIT_PIXELS},
    {"SLICES", UNIT_SLICES},
    {"SLICE", UNIT_SLICES},
    {"SCREEN_SLICES", UNIT_SLICES},
    {"SCREEN_SLICE", UNIT_SLICES},
    {"TILES", UNIT_TILES},
    {"TILE", UNIT_TILES},
};

// The order and names of the text form.
constexpr NamedValue<ViewportUnit> kTextOrder[] = {
    {"SLICES", UNIT_SLICES},
    {"TILES", UNIT_TILES},
    {"PIXELS", UNIT_PIXELS},
    {"SCREEN_PIXELS", UNIT_SCREEN_PIXELS},
};

// The amount of each unit, in the order of the unit codes.
constexpr int32_t ViewportLength::*kUnitSlots[] = {
    &ViewportLength::screenPixels,
    &ViewportLength::pixels,
    &ViewportLength::slices,
    &ViewportLength::tiles,
};

// Relies on the unit codes running consecutively from UNIT_SCREEN_PIXELS in the same order as
// kUnitSlots.
constexpr int32_t ViewportLength::*slotOf(ViewportUnit unit) {
    return kUnitSlots[unit - UNIT_SCREEN_PIXELS];
}

// Indexed by the CORNER_ constants, so this order must match x1, y1, x2, y2.
constexpr ViewportLength ViewportRectangle::*kCorners[CORNER_COUNT] = {
    &ViewportRectangle::x1, &ViewportRectangle::y1, &ViewportRectangle::x2, &ViewportRectangle::y2};

// Stamps are the generation plus one, so that 0 ("resolve before use") never matches a
// generation, not even the first one.
uint32_t currentStamp() {
    return graphicsState().generation + 1;
}

// Unit arithmetic wraps instead of overflowing.
int32_t wrappingAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Negates each slot through unsigned arithmetic, so INT32_MIN stays INT32_MIN instead of
// overflowing; an infinity flips sign, and a finite result loses its cached absolute value.
ViewportLength negated(const ViewportLength& length) {
    ViewportLength result = length;
    if (lengthIsInfinite(length)) {
        result.absolute =
            length.absolute == kLengthPlusInfinity ? kLengthMinusInfinity : kLengthPlusInfinity;
        return result;
    }
    result.absolute = kLengthUncached;
    for (auto slot : kUnitSlots)
        result.*slot = static_cast<int32_t>(0u - static_cast<uint32_t>(length.*slot));
    return result;
}

// Finite lengths compare only their unit amounts and axis, not the cached absolute value;
// infinities compare by which infinity they are.
bool sameLength(const ViewportLength& a, const ViewportLength& b) {
    if (a.axis != b.axis) return false;
    if (lengthIsInfinite(a) || lengthIsInfinite(b)) return a.absolute == b.absolute;
    for (auto slot : kUnitSlots) {
        if (a.*slot != b.*slot) return false;
    }
    return true;
}

ViewportLength zeroLength(ViewportAxis axis) {
    ViewportLength length;
    length.axis = axis;
    return length;
}

int32_t clampPixels(int64_t value) {
    // A finite result never reads as an infinity or as "not cached".
    return static_cast<int32_t>(std::clamp<int64_t>(value, kLengthMinusInfinity + int64_t{1},
                                                    kLengthPlusInfinity - int64_t{1}));
}

// Reads the terms of a finite length into length's unit slots.
void readTerms(const char* text, ViewportLength& length) {
    // Terms are "[sign] amount unit". For "3 TILES - 2 PIXELS": 3 sets amount, TILES adds 3 to
    // tiles, "-" sets sign -1, 2 sets amount, PIXELS subtracts 2 from pixels.
    enum { SIGN_OR_AMOUNT, AMOUNT, UNIT } expect = SIGN_OR_AMOUNT;
    int64_t sign = 1;
    int32_t amount = 0;
    char token[kTokenSize];
    std::size_t at = 0;
    std::size_t end = std::strlen(text);
    while (nextWord(text, at, end, token, sizeof token, &at)) {
        // A sign is accepted only at the start of a term. "- + 3" fails with the integer message,
        // because the second sign arrives while an amount is expected.
        if (expect == SIGN_OR_AMOUNT &&
            (std::strcmp(token, "+") == 0 || std::strcmp(token, "-") == 0)) {
            sign = token[0] == '-' ? -1 : 1;
            expect = AMOUNT;
        } else if (expect != UNIT) {
            if (!textToInteger(token, amount))
                RAISE(ERROR_RECOVERABLE, "Failed to interpret %s as an integer", token);
            expect = UNIT;
        } else {
            ViewportUnit unit = unitOfWord(token);
            if (unit == UNIT_UNSET) failInterpret(token);
            int32_t ViewportLength::*slot = slotOf(unit);
            // Repeated units accumulate: "2 TILES + 1 TILE" gives 3 tiles. A sum that leaves the
            // int32 range is an interpretation failure, not a wrap.
            int64_t sum = length.*slot + sign * amount;
            if (sum < INT32_MIN || sum > INT32_MAX) failInterpret(text);
            length.*slot = static_cast<int32_t>(sum);
            // The sign applies to one term only, so the next term is positive unless it gets its
            // own sign.
            sign = 1;
            expect = SIGN_OR_AMOUNT;
        }
    }
    // Text that ends after a sign or an amount, with no unit, is rejected.
    if (expect != SIGN_OR_AMOUNT) failInterpret(text);
}

bool isBlank(const char* text) {
    for (; *text; ++text) {
        if (!isWhitespace(*text)) return false;
    }
    return true;
}

// The two components of "(s,s)" or "(sxs)" as set, finite lengths.
void readLengthPair(const char* text, const char* format, ViewportLength& x, ViewportLength& y) {
    // Both components go through parseViewportLength with infinity and omission disallowed, so a
    // position or size pair is always finite and complete.
    const char* first = nullptr;
    const char* second = nullptr;
    scanFormat(text, format, &first, &second);
    if (!first || !second) failInterpret(text);
    parseViewportLength(first, x, AXIS_HORIZONTAL, false, false);
    parseViewportLength(second, y, AXIS_VERTICAL, false, false);
}

// The far edge after the near one moved to newNear, keeping the size. While the near edge
// is omitted the far one holds the size.
ViewportLength movedFarEdge(const ViewportLength& near, const ViewportLength& far,
                            const ViewportLength& newNear) {
    // Example: near 10 PIXELS, far 30 PIXELS, new near 50 PIXELS gives far 70 PIXELS. With the
    // near edge omitted, a far edge of 20 PIXELS becomes 70.
    if (lengthIsOmitted(far)) return far;
    if (lengthIsOmitted(near)) return lengthSum(newNear, far);
    return lengthSum(newNear, lengthDifference(far, near));
}

// The parent's corners as the child takes them: moved to the origin when relative.
void parentCorners(const ViewportRectangle& rect, ViewportLength (&corners)[CORNER_COUNT]) {
    const ViewportRectangle& parent = *rect.parent;
    for (int i = 0; i < CORNER_COUNT; ++i)
        corners[i] = rectangleCorner(parent, i);
    if (!rect.relativeToParent) return;
    // The size is computed before x1 and y1 are replaced by zero, so the relative far corners hold
    // the parent's width and height.
    corners[CORNER_X2] = lengthDifference(parent.x2, parent.x1);
    corners[CORNER_Y2] = lengthDifference(parent.y2, parent.y1);
    corners[CORNER_X1] = zeroLength(AXIS_HORIZONTAL);
    corners[CORNER_Y1] = zeroLength(AXIS_VERTICAL);
}

void fillFromParent(ViewportRectangle& rect) {
    ViewportLength corners[CORNER_COUNT];
    parentCorners(rect, corners);
    bool changed = false;
    for (int i = 0; i < CORNER_COUNT; ++i) {
        ViewportLength& corner = rectangleCorner(rect, i);
        // Corners the author set explicitly are kept. Only omitted corners, or ones filled earlier
        // from the parent, follow the parent.
        if (!lengthIsOmitted(corner) && !rect.filled[i]) continue;
        // A parent corner that is itself omitted cannot be inherited, so it is a fatal error.
        if (lengthIsOmitted(corners[i])) FATAL_BARE();
        if (!sameLength(corner, corners[i])) {
            corner = corners[i];
            if (!lengthIsInfinite(corner)) corner.absolute = kLengthUncached;
            changed = true;
        }
        rect.filled[i] = 1;
    }
    // Recording the parent's counter lets refreshRectangle skip refilling until the parent changes
    // again.
    rect.parentChanges = rect.parent->changes;
    if (changed) markChanged(rect);
}

SlotPool& pool(SlotPool ViewportPools::*which) {
    ViewportPools& pools = viewportPools();
    // Every pool access requires viewportPoolsCreate to have run first.
    if (!pools.created) FATAL_BARE();
    return pools.*which;
}

} // namespace

ViewportUnit unitOfWord(std::string_view word) {
    const ViewportUnit* unit = findNamed(kUnitWords, word);
    return unit ? *unit : UNIT_UNSET;
}

ViewportLength lengthSum(const ViewportLength& a, const ViewportLength& b) {
    // An omitted operand acts as the identity. Between infinities the left one wins, so +INF plus
    // -INF is +INF.
    if (lengthIsOmitted(a)) return b;
    if (lengthIsOmitted(b)) return a;
    if (a.axis != b.axis) FATAL_BARE();
    if (lengthIsInfinite(a)) return a;
    if (lengthIsInfinite(b)) return b;
    ViewportLength sum = a;
    sum.absolute = kLengthUncached;
    for (auto slot : kUnitSlots)
        sum.*slot = wrappingAdd(a.*slot, b.*slot);
    return sum;
}

ViewportLength lengthDifference(const ViewportLength& a, const ViewportLength& b) {
    // An omitted operand on either side yields a: omitted minus x stays omitted, and x minus
    // omitted stays x.
    if (lengthIsOmitted(a) || lengthIsOmitted(b)) return a;
    return lengthSum(a, negated(b));
}

ViewportLength& rectangleCorner(ViewportRectangle& rect, int corner) {
    return rect.*kCorners[corner];
}

const ViewportLength& rectangleCorner(const ViewportRectangle& rect, int corner) {
    return rect.*kCorners[corner];
}

void initRectangle(ViewportRectangle& rect, bool allowInfinite, bool allowOmission,
                   ViewportRectangle* parent) {
    rect = ViewportRectangle{};
    rect.allowInfinite = allowInfinite;
    rect.allowOmission = allowOmission;
    // Rectangles that may omit corners default to taking the parent's corners relative to its
    // origin.
    rect.relativeToParent = allowOmission;
    rect.parent = parent;
}

void resetRectangleFull(ViewportRectangle& rect) {
    for (int i = 0; i < CORNER_COUNT; ++i) {
        ViewportLength& corner = rectangleCorner(rect, i);
        corner = zeroLength(cornerAxis(i));
        // Far corners get one full extent in slices, so the reset rectangle spans the whole screen
        // from 0,0.
        if (i >= CORNER_X2) corner.slices = kSlicesPerExtent;
        rect.filled[i] = 0;
    }
    markChanged(rect);
}

void markChanged(ViewportRectangle& rect) {
    ++rect.changes;
    // A stamp of 0 never equals currentStamp, so the next refresh resolves again.
    rect.stamp = 0;
}

void markChanged(ViewportPosition& position) {
    ++position.changes;
    position.stamp = 0;
}

bool stampIsCurrent(uint32_t stamp) {
    return stamp == currentStamp();
}

// ---------------------------------------------------------------------------------------
// Text

void parseViewportLength(const char* text, ViewportLength& length, ViewportAxis axis,
                         bool allowInfinite, bool allowOmission) {
    // Any length already set is reported as overwritten before it is replaced, including one being
    // set to blank.
    if (!lengthIsOmitted(length)) warnOverwrite();
    ViewportLength parsed;
    // A blank text leaves the default, omitted length.
    if (isBlank(text)) {
        if (!allowOmission)
            RAISE(ERROR_RECOVERABLE, "Viewport length omission not allowed in this context");
        length = parsed;
        return;
    }
    // Infinity is recognised only by an exact match, so " INF" with surrounding spaces falls
    // through to readTerms and fails.
    bool plus = std::strcmp(text, "INF") == 0 || std::strcmp(text, "+INF") == 0;
    if (plus || std::strcmp(text, "-INF") == 0) {
        if (!allowInfinite)
            RAISE(ERROR_RECOVERABLE, "Infinite viewport lengths not allowed in this context");
        parsed.absolute = plus ? kLengthPlusInfinity : kLengthMinusInfinity;
    } else {
        readTerms(text, parsed);
    }
    parsed.axis = axis;
    length = parsed;
}

void viewportLengthText(const ViewportLength& length, std::string& out) {
    if (lengthIsOmitted(length)) return;
    if (lengthIsInfinite(length)) {
        out += length.absolute == kLengthPlusInfinity ? "+INF" : "-INF";
        return;
    }
    char term[kTokenSize];
    bool first = true;
    // Example: tiles 2 and pixels -3 give "2 TILES - 3 PIXELS". Zero terms are skipped, a negative
    // first term keeps its minus sign, and an all-zero length writes "0 PIXELS".
    for (const NamedValue<ViewportUnit>& unit : kTextOrder) {
        int64_t amount = length.*slotOf(unit.value);
        if (amount == 0) continue;
        if (first) {
            std::snprintf(term, sizeof term, "%s%lld %s", "", static_cast<long long>(amount),
                          unit.name);
        } else {
            std::snprintf(term, sizeof term, "%s%lld %s", amount < 0 ? " - " : " + ",
                          static_cast<long long>(amount < 0 ? -amount : amount), unit.name);
        }
        out += term;
        first = false;
    }
    if (first) out += "0 PIXELS";
}

void parseViewportPosition(ViewportPosition& position, const char* text) {
    readLengthPair(text, "(s,s)", position.x, position.y);
    markChanged(position);
}

void moveRectangle(ViewportRectangle& rect, const char* text) {
    // Moving or sizing from text is only for rectangles that disallow infinity.
    if (rect.allowInfinite) FATAL_BARE();
    if (!lengthIsOmitted(rect.x1) || !lengthIsOmitted(rect.y1)) warnOverwrite();
    ViewportLength x, y;
    readLengthPair(text, "(s,s)", x, y);
    placeRectangle(rect, x, y);
}

void sizeRectangle(ViewportRectangle& rect, const char* text) {
    if (rect.allowInfinite) FATAL_BARE();
    if (!lengthIsOmitted(rect.x2) || !lengthIsOmitted(rect.y2)) warnOverwrite();
    ViewportLength width, height;
    readLengthPair(text, "(sxs)", width, height);
    sizeRectangle(rect, width, height);
}

void parseViewportRectangle(ViewportRectangle& rect, const char* text) {
    const char* parts[CORNER_COUNT] = {};
    // Parts the format does not match are parsed as blank, which is an error unless the rectangle
    // allows omission.
    scanFormat(text, "((s,s),(s,s))", &parts[0], &parts[1], &parts[2], &parts[3]);
    for (int i = 0; i < CORNER_COUNT; ++i) {
        parseViewportLength(parts[i] ? parts[i] : "", rectangleCorner(rect, i), cornerAxis(i),
                            rect.allowInfinite, rect.allowOmission);
        // Clearing filled marks every corner as set by the author, so fillFromParent will
        // overwrite only those that are omitted.
        rect.filled[i] = 0;
    }
    markChanged(rect);
}

void placeRectangleEdge(ViewportRectangle& rect, ViewportAxis axis, const ViewportLength& near) {
    bool horizontal = axis == AXIS_HORIZONTAL;
    ViewportLength& nearEdge = horizontal ? rect.x1 : rect.y1;
    ViewportLength& farEdge = horizontal ? rect.x2 : rect.y2;
    farEdge = movedFarEdge(nearEdge, farEdge, near);
    nearEdge = near;
    // Only the near edge loses its filled mark. The far edge's mark is left as it was.
    rect.filled[horizontal ? CORNER_X1 : CORNER_Y1] = 0;
    markChanged(rect);
}

void sizeRectangleEdge(ViewportRectangle& rect, ViewportAxis axis, const ViewportLength& extent) {
    // Each axis on its own: a rectangle with only one near edge set still gets a size.
    bool horizontal = axis == AXIS_HORIZONTAL;
    (horizontal ? rect.x2 : rect.y2) = lengthSum(horizontal ? rect.x1 : rect.y1, extent);
    rect.filled[horizontal ? CORNER_X2 : CORNER_Y2] = 0;
    markChanged(rect);
}

void placeRectangle(ViewportRectangle& rect, const ViewportLength& x, const ViewportLength& y) {
    placeRectangleEdge(rect, AXIS_HORIZONTAL, x);
    placeRectangleEdge(rect, AXIS_VERTICAL, y);
}

void sizeRectangle(ViewportRectangle& rect, const ViewportLength& width,
                   const ViewportLength& height) {
    sizeRectangleEdge(rect, AXIS_HORIZONTAL, width);
    sizeRectangleEdge(rect, AXIS_VERTICAL, height);
}

void readViewportLength(PropertyPath& path, uint32_t depth, ViewportLength& length,
                        ViewportAxis axis, bool allowInfinite, bool allowOmission) {
    parseViewportLength(propertyValue(path, depth), length, axis, allowInfinite, allowOmission);
}

void readViewportPosition(PropertyPath& path, uint32_t depth, ViewportPosition& position) {
    parseViewportPosition(position, propertyValue(path, depth));
}

void readViewportRectangle(PropertyPath& path, uint32_t depth, ViewportRectangle& rect) {
    parseViewportRectangle(rect, propertyValue(path, depth));
}

void readRectanglePosition(PropertyPath& path, uint32_t depth, ViewportRectangle& rect) {
    moveRectangle(rect, propertyValue(path, depth));
}

void readRectangleSize(PropertyPath& path, uint32_t depth, ViewportRectangle& rect) {
    sizeRectangle(rect, propertyValue(path, depth));
}

// ---------------------------------------------------------------------------------------
// Validation and resolution

void completeRectangle(ViewportRectangle& rect, bool fill) {
    // Filling runs before the checks, so inherited corners count as present. Without a parent or
    // without fill, omitted corners simply stay omitted.
    if (rect.allowOmission && fill && rect.parent) fillFromParent(rect);
    if (!rect.allowOmission) {
        for (int i = 0; i < CORNER_COUNT; ++i) {
            if (lengthIsOmitted(rectangleCorner(rect, i)))
                RAISE(ERROR_RECOVERABLE, "Incomplete viewport rectangle");
        }
    }
    if (!rect.allowInfinite) {
        for (int i = 0; i < CORNER_COUNT; ++i) {
            if (lengthIsInfinite(rectangleCorner(rect, i)))
                RAISE(ERROR_RECOVERABLE, "Viewport rectangle does not allow infinite lengths");
        }
    }
}

void requirePosition(const ViewportPosition& position) {
    if (lengthIsOmitted(position.x) || lengthIsOmitted(position.y))
        missingEssentialFor("viewport length");
}

int32_t resolveViewportLength(const ViewportLength& length, bool useDrawingArea, bool logical) {
    // An infinity resolves to its own sentinel value, which clampPixels keeps finite lengths from
    // ever reaching.
    if (lengthIsInfinite(length)) return length.absolute;
    if (lengthIsOmitted(length)) FATAL_BARE();
    const GraphicsState& g = graphicsState();
    const ScreenState& screen = g.screen;
    bool horizontal = length.axis == AXIS_HORIZONTAL;
    int64_t scale = g.scale;
    double extent = 0;
    if (!logical) {
        if (useDrawingArea) {
            extent = horizontal ? screen.area.w : screen.area.h;
        } else {
            extent = horizontal ? screen.windowWidth : screen.windowHeight;
        }
    } else {
        // A logical length is measured against the requested window configuration, whose width and
        // height are in tiles, rather than the actual window.
        const WindowConfig& window = g.settings.requested;
        scale = window.scale;
        extent =
            static_cast<double>(scale) * (horizontal ? window.width : window.height) * kTilePixels;
        // Without a window yet the drawing area has no share to take.
        if (useDrawingArea && screen.windowWidth > 0)
            extent *= static_cast<double>(screen.area.w) / screen.windowWidth;
    }
    // Example: slices of half kSlicesPerExtent on an extent of 640 give a share of 320. The clamp
    // keeps the later int64 conversion in range.
    double share = std::trunc(length.slices / static_cast<double>(kSlicesPerExtent) * extent);
    share = std::clamp(share, -1e15, 1e15);
    // Scaled pixels and tiles are multiplied by the scale that matches the mode, while screen
    // pixels are added as they are.
    int64_t pixels = length.screenPixels + static_cast<int64_t>(share) + scale * length.pixels +
                     scale * kTilePixels * length.tiles;
    return clampPixels(pixels);
}

void resolveRectangle(ViewportRectangle& rect) {
    for (int i = 0; i < CORNER_COUNT; ++i) {
        ViewportLength& corner = rectangleCorner(rect, i);
        // Rectangles always resolve against the whole window, not the drawing area.
        corner.absolute = resolveViewportLength(corner, false, false);
    }
    // A +INF far corner or a -INF near corner always passes this check, because it resolves to an
    // extreme sentinel.
    if (rect.x2.absolute < rect.x1.absolute || rect.y2.absolute < rect.y1.absolute)
        FATAL("Viewport rectangle dimensions negative");
    rect.stamp = currentStamp();
    // Bumping changes even on a plain re-resolve lets children see that their parent's absolute
    // values moved.
    ++rect.changes;
}

void refreshRectangle(ViewportRectangle& rect) {
    if (rect.parent && rect.allowOmission) {
        // Parents refresh first, up the chain, so inherited corners come from a current parent.
        refreshRectangle(*rect.parent);
        if (rect.parentChanges != rect.parent->changes) fillFromParent(rect);
    }
    if (!stampIsCurrent(rect.stamp)) resolveRectangle(rect);
}

void refreshPosition(ViewportPosition& position, bool useDrawingArea) {
    if (stampIsCurrent(position.stamp)) return;
    position.x.absolute = resolveViewportLength(position.x, useDrawingArea, false);
    position.y.absolute = resolveViewportLength(position.y, useDrawingArea, false);
    position.stamp = currentStamp();
    ++position.changes;
}

PixelPoint rectangleCenter(ViewportRectangle& rect) {
    refreshRectangle(rect);
    for (int i = 0; i < CORNER_COUNT; ++i) {
        if (lengthIsInfinite(rectangleCorner(rect, i))) FATAL_BARE();
    }
    int64_t scale = graphicsState().scale;
    // The result is in game pixels: x1 100, x2 301, scale 2 gives (401 / 2) / 2 = 100, with each
    // division truncating.
    int64_t x = (int64_t{rect.x1.absolute} + rect.x2.absolute) / 2 / scale;
    int64_t y = (int64_t{rect.y1.absolute} + rect.y2.absolute) / 2 / scale;
    return PixelPoint{static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

void pushViewportRect(ViewportRectangle& rect) {
    refreshRectangle(rect);
    // The pushed edges are the resolved screen-pixel corners.
    pushViewport(
        &rect, FrameEdges{rect.x1.absolute, rect.y1.absolute, rect.x2.absolute, rect.y2.absolute});
}

// ---------------------------------------------------------------------------------------
// Pools

void viewportPoolsCreate() {
    ViewportPools& pools = viewportPools();
    if (pools.created) FATAL_BARE();
    poolCreate(pools.positions, sizeof(ViewportPosition), kPoolBlockSlots);
    poolCreate(pools.rectangles, sizeof(ViewportRectangle), kPoolBlockSlots);
    pools.created = true;
}

void viewportPoolsDestroy() {
    ViewportPools& pools = viewportPools();
    if (!pools.created) FATAL_BARE();
    // Pools are destroyed in the reverse order of their creation.
    poolDestroy(pools.rectangles);
    poolDestroy(pools.positions);
    pools.created = false;
}

ViewportPosition* viewportPositionCreate() {
    return new (poolAllocate(pool(&ViewportPools::positions))) ViewportPosition{};
}

void viewportPositionDestroy(ViewportPosition* position) {
    poolRelease(pool(&ViewportPools::positions), position);
}

ViewportRectangle* viewportRectangleCreate(bool allowInfinite, bool allowOmission,
                                           ViewportRectangle* parent) {
    // The slot is constructed in place, then initRectangle sets the flags and the parent.
    auto* rect = new (poolAllocate(pool(&ViewportPools::rectangles))) ViewportRectangle{};
    initRectangle(*rect, allowInfinite, allowOmission, parent);
    return rect;
}

void viewportRectangleDestroy(ViewportRectangle* rect) {
    poolRelease(pool(&ViewportPools::rectangles), rect);
}

} // namespace qm
