#pragma once
// Borders drawn around a menu or a mint: a whole-border colour pair and width that apply
// to every side without values of its own, and four sides (LEFT, RIGHT, UP, DOWN) drawn as
// bands outside the owner's bounds.
//
// Every value carries a priority (appearance_priority.h). After each change of the whole
// border its values are spread to the sides whose own values are unset or derived
// (priority 2), so a side always holds what it will draw. A side's width lies on its own
// axis: x for LEFT and RIGHT, y for UP and DOWN; the whole border's width on x.
//
// The bands are viewport rectangles built from the bounds' lengths, so they follow the
// bounds' units; they are rebuilt only when the bounds changed (which includes a new
// window generation) or the side is dirty.
//
// Copies keep every value and drop the script handles and the owner's hook, which belong
// to one record.
#include <cstdint>

#include "gfx/appearance_priority.h"
#include "gfx/viewport.h"
#include "gfx/viewport_lua.h"

struct lua_State;

namespace qm {

class PropertyPath;
struct BorderAppearance;

enum BorderSideIndex : int { SIDE_LEFT, SIDE_RIGHT, SIDE_UP, SIDE_DOWN, SIDE_COUNT };

struct BorderSide {
    ColorPair colors;
    ViewportLength width; // omitted while unset
    uint8_t widthPriority = PRIORITY_UNSET;
    ViewportRectangle band;   // where it is drawn, built on first draw
    bool dirty = true;        // the band must be built again
    BorderAppearance* border; // its owner (kept right by the owner's copies)
    int32_t index = 0;        // BorderSideIndex
    ElementRef handle;        // "border side appearance"
    ViewportRef widthHandle;  // "viewport length" over width
};

// Told after a script changed the border.
using BorderHook = void (*)(void* owner);

struct BorderAppearance {
    BorderAppearance();
    BorderAppearance(const BorderAppearance& other);
    BorderAppearance& operator=(const BorderAppearance&) = delete;

    ColorPair colors;     // the whole border's
    ViewportLength width; // the whole border's, on the x axis
    uint8_t widthPriority = PRIORITY_UNSET;
    BorderSide sides[SIDE_COUNT];
    bool visible = false;       // given any property; never cleared
    uint32_t boundsChanges = 0; // of the bounds the bands were built for
    const void* boundsOf = nullptr;

    BorderHook onChange = nullptr; // set by the owner, not copied
    void* owner = nullptr;
    ElementRef handle;       // "border appearance"
    ViewportRef widthHandle; // "viewport length" over width
};

// The axis of a side's width.
inline ViewportAxis sideAxis(int side) {
    return side == SIDE_LEFT || side == SIDE_RIGHT ? AXIS_HORIZONTAL : AXIS_VERTICAL;
}

// Reads one property of a BORDER block, its key at depth: a side name with its block, or
// a whole-border value. Spreads the whole border and makes it visible.
void readBorder(BorderAppearance& border, PropertyPath& path, uint32_t depth);

// Whole-border values go to sides whose own are unset or derived; every side turns dirty.
void spreadBorder(BorderAppearance& border);

// Takes the values of the border above where the own ones are unset or inherited.
void inheritBorder(BorderAppearance& border, const BorderAppearance& above);

// After a script change: visible once some side has a width and a colour.
void refreshBorderVisible(BorderAppearance& border);

// Draws the visible sides' bands around bounds, in the current drawing frame.
void drawBorder(BorderAppearance& border, ViewportRectangle& bounds, bool active);

// The owner's part goes away: its cached handles become stale.
void staleBorderHandles(lua_State* L, BorderAppearance& border);

// The script types of the whole border and of one side (border_appearance_lua.cpp).
struct ElementType;
extern const ElementType kBorderAppearanceType;
extern const ElementType kBorderSideAppearanceType;
void pushBorderAppearance(lua_State* L, BorderAppearance& border);

} // namespace qm
