/*
 * Reads, inherits, spreads and draws menu borders made of a whole-border colour pair and width
 * plus four sides, each value tagged with a priority. readBorder fills either the whole border or
 * one named side from a property table, then spreadBorder copies whole-border values into sides
 * holding nothing stronger than a derived value. inheritBorder first takes values from the
 * enclosing border and then spreads again, so a side's own value beats an inherited one, which
 * beats a spread one. drawBorder keeps a band rectangle per side around the given bounds,
 * rebuilding it only when the side is dirty or the bounds changed.
 */
#include "menu/border_appearance.h"

#include <string_view>

#include "core/error.h"
#include "defs/color.h"
#include "defs/key_table.h"
#include "gfx/screen.h"
#include "gfx/texture.h"
#include "gfx/viewport_lua.h"
#include "script/element.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "3C81D0E6B95A27F";

constexpr const char* kSideNames[SIDE_COUNT] = {"LEFT", "RIGHT", "UP", "DOWN"};

// The values a whole border and a side share, as the reader fills them.
struct BorderValues {
    ColorPair& colors;
    ViewportLength& width;
    uint8_t& widthPriority;
    ViewportAxis axis;
};

// A colour taken from above or derived may be given explicitly without a notice.
void readExplicitColor(PrioritizedColor& color, PropertyPath& path, uint32_t depth) {
    // A colour that was not explicit is emptied before reading, so a partial read does not mix
    // with an inherited or spread colour.
    if (color.priority != PRIORITY_EXPLICIT) color.color = Color{};
    readColor(path, depth, color.color, true);
    color.priority = PRIORITY_EXPLICIT;
}

void readWidth(BorderValues& values, PropertyPath& path, uint32_t depth) {
    // Same reset as colours, for a width that was not explicit.
    if (values.widthPriority != PRIORITY_EXPLICIT) values.width = ViewportLength{};
    readViewportLength(path, depth, values.width, values.axis, false, false);
    values.widthPriority = PRIORITY_EXPLICIT;
}

constexpr KeyReader<BorderValues> kValueKeys[] = {
    {"ACTIVE_COLOR", [](BorderValues& v, PropertyPath& p,
                        uint32_t d) { readExplicitColor(v.colors.active, p, d); }},
    {"INACTIVE_COLOR", [](BorderValues& v, PropertyPath& p,
                          uint32_t d) { readExplicitColor(v.colors.inactive, p, d); }},
    {"WIDTH", readWidth},
};

// A side name at this depth means that side's table one level deeper; any other key is read as a
// whole-border value.
int sideOfKey(const char* key) {
    for (int side = 0; side < SIDE_COUNT; ++side) {
        if (std::string_view(key) == kSideNames[side]) return side;
    }
    return -1;
}

ViewportLength onAxis(ViewportLength length, ViewportAxis axis) {
    // An omitted length is returned as it is; only a given width is moved onto the side's axis.
    if (!lengthIsOmitted(length)) length.axis = axis;
    return length;
}

void spreadColor(PrioritizedColor& side, const PrioritizedColor& whole) {
    // A side holding a value above PRIORITY_DERIVED keeps it, and an absent whole colour spreads
    // nothing.
    if (side.priority > PRIORITY_DERIVED || !whole.color.present) return;
    side.color = whole.color;
    side.priority = PRIORITY_DERIVED;
}

void inheritColor(PrioritizedColor& own, const PrioritizedColor& above, uint8_t least) {
    // The value above is taken only if its priority is above least; whole borders pass
    // PRIORITY_UNSET, sides PRIORITY_DERIVED, so a side never inherits a value that was only
    // spread onto the side above.
    if (above.priority <= least || !takesInherited(own.priority)) return;
    own.color = above.color;
    own.priority = PRIORITY_INHERITED;
}

void inheritWidth(ViewportLength& own, uint8_t& priority, const ViewportLength& above,
                  uint8_t abovePriority, uint8_t least) {
    if (abovePriority <= least || !takesInherited(priority)) return;
    own = above;
    priority = PRIORITY_INHERITED;
}

void clearUnlessExplicit(PrioritizedColor& color) {
    if (color.priority != PRIORITY_EXPLICIT) color = PrioritizedColor{};
}

void inheritSide(BorderSide& side, const BorderSide& above) {
    // Earlier inherited or spread values are dropped first, so only explicit values survive a
    // fresh inheritance.
    clearUnlessExplicit(side.colors.active);
    clearUnlessExplicit(side.colors.inactive);
    if (side.widthPriority != PRIORITY_EXPLICIT) {
        side.width = ViewportLength{};
        side.widthPriority = PRIORITY_UNSET;
    }
    inheritColor(side.colors.active, above.colors.active, PRIORITY_DERIVED);
    inheritColor(side.colors.inactive, above.colors.inactive, PRIORITY_DERIVED);
    inheritWidth(side.width, side.widthPriority, above.width, above.widthPriority,
                 PRIORITY_DERIVED);
    side.dirty = true;
}

// An omitted neighbour width is replaced by a default length on this side's axis, so the outer
// edges can still be computed.
ViewportLength widthOr0(const BorderSide& side) {
    if (!lengthIsOmitted(side.width)) return side.width;
    ViewportLength zero;
    zero.axis = sideAxis(side.index);
    return zero;
}

// The band of one side outside the bounds; corners belong to both neighbouring bands.
void buildBand(BorderAppearance& border, BorderSide& side, const ViewportRectangle& bounds) {
    ViewportLength wL = widthOr0(border.sides[SIDE_LEFT]);
    ViewportLength wR = widthOr0(border.sides[SIDE_RIGHT]);
    ViewportLength wU = widthOr0(border.sides[SIDE_UP]);
    ViewportLength wD = widthOr0(border.sides[SIDE_DOWN]);
    // Outer edges: with bounds x 10..50, y 20..40 and all widths 2, left = 8, right = 52, top =
    // 18, bottom = 42.
    ViewportLength left = lengthDifference(bounds.x1, wL);
    ViewportLength right = lengthSum(bounds.x2, wR);
    ViewportLength top = lengthDifference(bounds.y1, wU);
    ViewportLength bottom = lengthSum(bounds.y2, wD);
    ViewportRectangle& band = side.band;
    initRectangle(band, false, false, nullptr);
    // Continuing that example, LEFT is x 8..10 over y 18..42 and UP is x 8..52 over y 18..20; the
    // corner 8..10 × 18..20 lies in both bands.
    band.x1 = side.index == SIDE_RIGHT ? bounds.x2 : left;
    band.x2 = side.index == SIDE_LEFT ? bounds.x1 : right;
    band.y1 = side.index == SIDE_DOWN ? bounds.y2 : top;
    band.y2 = side.index == SIDE_UP ? bounds.y1 : bottom;
    for (int corner = 0; corner < CORNER_COUNT; ++corner)
        rectangleCorner(band, corner).absolute = kLengthUncached;
    markChanged(band);
    side.dirty = false;
}

void bindSides(BorderAppearance& border) {
    for (int i = 0; i < SIDE_COUNT; ++i) {
        // The back pointer and index must be set on every new object; a copied pointer would point
        // at the source border.
        border.sides[i].border = &border;
        border.sides[i].index = i;
    }
}

// Only appearance values are copied; the script handles are not, and every side is marked dirty
// with no remembered bounds, so the copy builds its bands on its first draw.
void copyValues(BorderAppearance& to, const BorderAppearance& from) {
    to.colors = from.colors;
    to.width = from.width;
    to.widthPriority = from.widthPriority;
    to.visible = from.visible;
    for (int i = 0; i < SIDE_COUNT; ++i) {
        BorderSide& side = to.sides[i];
        side.colors = from.sides[i].colors;
        side.width = from.sides[i].width;
        side.widthPriority = from.sides[i].widthPriority;
        side.dirty = true;
    }
    to.boundsOf = nullptr;
}

} // namespace

BorderAppearance::BorderAppearance() {
    bindSides(*this);
}

BorderAppearance::BorderAppearance(const BorderAppearance& other) {
    bindSides(*this);
    copyValues(*this, other);
}

void readBorder(BorderAppearance& border, PropertyPath& path, uint32_t depth) {
    int side = sideOfKey(propertyKey(path, depth));
    if (side >= 0) {
        BorderSide& s = border.sides[side];
        BorderValues values{s.colors, s.width, s.widthPriority, sideAxis(side)};
        readKeyTable<BorderValues>(kValueKeys, values, path, depth + 1);
    } else {
        BorderValues values{border.colors, border.width, border.widthPriority, AXIS_HORIZONTAL};
        readKeyTable<BorderValues>(kValueKeys, values, path, depth);
    }
    spreadBorder(border);
    // A read border is shown, though drawBorder still skips any side without both a width and a
    // colour.
    border.visible = true;
}

void spreadBorder(BorderAppearance& border) {
    for (BorderSide& side : border.sides) {
        spreadColor(side.colors.active, border.colors.active);
        spreadColor(side.colors.inactive, border.colors.inactive);
        // A whole-border width of any priority other than unset replaces a side width that is at
        // most derived, moved onto that side's axis.
        if (side.widthPriority <= PRIORITY_DERIVED && border.widthPriority != PRIORITY_UNSET) {
            side.width = onAxis(border.width, sideAxis(side.index));
            side.widthPriority = PRIORITY_DERIVED;
        }
        side.dirty = true;
    }
}

void inheritBorder(BorderAppearance& border, const BorderAppearance& above) {
    inheritColor(border.colors.active, above.colors.active, PRIORITY_UNSET);
    inheritColor(border.colors.inactive, above.colors.inactive, PRIORITY_UNSET);
    inheritWidth(border.width, border.widthPriority, above.width, above.widthPriority,
                 PRIORITY_UNSET);
    for (int i = 0; i < SIDE_COUNT; ++i)
        inheritSide(border.sides[i], above.sides[i]);
    spreadBorder(border);
    // Visibility is only ever turned on by inheritance, never off.
    if (!border.visible) border.visible = above.visible;
}

void refreshBorderVisible(BorderAppearance& border) {
    for (const BorderSide& side : border.sides) {
        bool colored = side.colors.active.color.present || side.colors.inactive.color.present;
        // Turns visibility on as soon as any side has both a width and a colour; it never clears
        // it.
        if (!lengthIsOmitted(side.width) && colored) border.visible = true;
    }
}

void drawBorder(BorderAppearance& border, ViewportRectangle& bounds, bool active) {
    if (!border.visible) return;
    // Refreshed first so its change counter is current before being compared with the one
    // remembered at the last draw.
    refreshRectangle(bounds);
    // Drawing against another rectangle or a changed one forces every band to be rebuilt.
    bool rebuild = border.boundsOf != &bounds || border.boundsChanges != bounds.changes;
    border.boundsOf = &bounds;
    border.boundsChanges = bounds.changes;
    for (BorderSide& side : border.sides) {
        side.dirty = side.dirty || rebuild;
        const PrioritizedColor& color = active ? side.colors.active : side.colors.inactive;
        // A side skipped here keeps its dirty flag, so its band is built whenever it is next
        // drawn.
        if (lengthIsOmitted(side.width) || !color.color.present) continue;
        if (side.dirty) buildBand(border, side, bounds);
        // The band is pushed as the viewport so fillArea covers exactly that band, and popped
        // right after.
        pushViewportRect(side.band);
        fillArea(color.color);
        popViewport(&side.band);
    }
}

void staleBorderHandles(lua_State* L, BorderAppearance& border) {
    // Both the element handles and the width handles, whole and per side, are made stale so
    // scripts holding them can no longer reach this border's data.
    staleCachedElement(L, border.handle.ref);
    releaseViewportHandle(L, border.widthHandle.ref);
    for (BorderSide& side : border.sides) {
        staleCachedElement(L, side.handle.ref);
        releaseViewportHandle(L, side.widthHandle.ref);
    }
}

} // namespace qm
