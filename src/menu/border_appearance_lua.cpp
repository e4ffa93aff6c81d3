// "border appearance" (a whole border) and "border side appearance" (one side) share
// their handlers: both carry colours and a width; the whole border also hands out its
// sides. Every write is explicit (priority 8); afterwards the whole border is spread, the
// visible flag refreshed and the owner told, so a menu passes the change on to its mints.
#include <lua.hpp>

#include <cstring>

#include "defs/color_lua.h"
#include "gfx/viewport_lua.h"
#include "menu/border_appearance.h"
#include "script/element.h"

namespace qm {
namespace {

// The one name both element types give in type errors and stale-handle errors, so a script sees
// the same wording whether it held the whole border or one side.
constexpr const char* kStaleName = "border appearance type";

// The part a handle shows, whole border or side, with the values they share.
struct BorderTarget {
    BorderAppearance* border = nullptr;
    BorderSide* side = nullptr; // null for the whole border
    ColorPair* colors = nullptr;
    ViewportLength* width = nullptr;
    uint8_t* widthPriority = nullptr;
    ViewportRef* widthHandle = nullptr;
    ViewportAxis axis = AXIS_HORIZONTAL;
};

// The whole border's width lies on x, so its axis is always horizontal.
BorderTarget targetOfWhole(BorderAppearance& border) {
    return BorderTarget{&border,
                        nullptr,
                        &border.colors,
                        &border.width,
                        &border.widthPriority,
                        &border.widthHandle,
                        AXIS_HORIZONTAL};
}

// side.border must point at the owning record, because every change spreads from there; the axis
// follows sideAxis, e.g. SIDE_UP (index 2) gives vertical.
BorderTarget targetOfSide(BorderSide& side) {
    return BorderTarget{side.border,         &side,
                        &side.colors,        &side.width,
                        &side.widthPriority, &side.widthHandle,
                        sideAxis(side.index)};
}

// Tries the whole-border type first, then the side type. Anything else raises a type error, and a
// stale handle raises an argument error; neither returns. The record is cast by whichever type
// matched.
BorderTarget checkBorder(lua_State* L) {
    ElementUserdata* element = testElement(L, 1, kBorderAppearanceType);
    bool whole = element != nullptr;
    if (!whole) element = testElement(L, 1, kBorderSideAppearanceType);
    if (!element) luaL_typerror(L, 1, kStaleName);
    if (element->stale) {
        lua_pushfstring(L, "Stale %s", kStaleName);
        luaL_argerror(L, 1, lua_tostring(L, -1));
    }
    if (whole) return targetOfWhole(*static_cast<BorderAppearance*>(element->record));
    return targetOfSide(*static_cast<BorderSide*>(element->record));
}

// Order matters: spreading first gives the sides their derived values, so the visibility check
// sees them. Only then is the owner told, so a menu passes on a border that is already consistent.
void changed(BorderAppearance& border) {
    spreadBorder(border);
    refreshBorderVisible(border);
    if (border.onChange) border.onChange(border.owner);
}

// Runs after a side's width was written, either by newindex or by the viewport length handle's
// change callback. An omitted width becomes unset again, so the next spread may refill it from the
// whole border; dirty forces the band to be rebuilt.
void widthChanged(lua_State*, void* data) {
    auto* side = static_cast<BorderSide*>(data);
    side->widthPriority = lengthIsOmitted(side->width) ? PRIORITY_UNSET : PRIORITY_EXPLICIT;
    side->dirty = true;
    changed(*side->border);
}

// Sets no dirty flag, because spreadBorder in changed marks every side dirty.
void wholeWidthChanged(lua_State*, void* data) {
    auto* border = static_cast<BorderAppearance*>(data);
    border->widthPriority = lengthIsOmitted(border->width) ? PRIORITY_UNSET : PRIORITY_EXPLICIT;
    changed(*border);
}

// An omitted width reads as nil. Otherwise it pushes a viewport length handle over the stored
// width, cached in widthHandle. Its change callback goes back through widthChanged or
// wholeWidthChanged, with the side or the border as data.
void pushWidth(lua_State* L, const BorderTarget& t) {
    if (lengthIsOmitted(*t.width)) {
        lua_pushnil(L);
    } else if (t.side) {
        pushViewportHandle(L, t.widthHandle->ref, VIEWPORT_LENGTH, t.width, widthChanged, t.side);
    } else {
        pushViewportHandle(L, t.widthHandle->ref, VIEWPORT_LENGTH, t.width, wholeWidthChanged,
                           t.border);
    }
}

constexpr const char* kSideKeys[SIDE_COUNT] = {"left", "right", "up", "down"};

// Returns -1 for any key that is not one of the four side names.
int sideOfKey(const char* key) {
    for (int side = 0; side < SIDE_COUNT; ++side) {
        if (std::strcmp(key, kSideKeys[side]) == 0) return side;
    }
    return -1;
}

int borderIndex(lua_State* L) {
    BorderTarget t = checkBorder(L);
    const char* key = lua_tostring(L, 2);
    // lua_tostring would also accept a number, so the type check keeps numeric keys out.
    if (!key || lua_type(L, 2) != LUA_TSTRING) return luaL_argerror(L, 2, "Invalid index");
    // Side names resolve only on a whole-border handle; on a side handle "left" and the like fall
    // through and end in "Invalid index".
    int side = t.side ? -1 : sideOfKey(key);
    if (side >= 0) {
        BorderSide& s = t.border->sides[side];
        // Each side keeps its own cached handle ref, so repeated reads of border.left give the
        // same userdata.
        pushCachedElement(L, s.handle.ref, kBorderSideAppearanceType, &s);
    } else if (std::strcmp(key, "width") == 0) {
        pushWidth(L, t);
    } else if (std::strcmp(key, "activeColor") == 0) {
        pushColor(L, t.colors->active.color);
    } else if (std::strcmp(key, "inactiveColor") == 0) {
        pushColor(L, t.colors->inactive.color);
    } else {
        return luaL_argerror(L, 2, "Invalid index");
    }
    return 1;
}

// Priority follows presence: a colour left absent after the write goes back to unset, so the next
// spread may refill it from the whole border. A present colour is explicit and is kept.
void writeColor(lua_State* L, PrioritizedColor& color) {
    assignColor(L, 3, color.color, true, true);
    color.priority = color.color.present ? PRIORITY_EXPLICIT : PRIORITY_UNSET;
}

int borderNewIndex(lua_State* L) {
    BorderTarget t = checkBorder(L);
    // Pins the stack at three slots, so a call with a missing value still reads slot 3, as nil.
    lua_settop(L, 3);
    // A non-string key becomes "", which matches no key and ends in "Invalid index".
    const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "";
    if (std::strcmp(key, "width") == 0) {
        assignLength(L, 3, *t.width, t.axis, true);
        // The width path returns early because widthChanged and wholeWidthChanged already call
        // changed.
        if (t.side) {
            widthChanged(L, t.side);
        } else {
            wholeWidthChanged(L, t.border);
        }
        return 0;
    }
    if (std::strcmp(key, "activeColor") == 0) {
        writeColor(L, t.colors->active);
    } else if (std::strcmp(key, "inactiveColor") == 0) {
        writeColor(L, t.colors->inactive);
    } else {
        return luaL_argerror(L, 2, "Invalid index");
    }
    if (t.side) t.side->dirty = true;
    changed(*t.border);
    return 0;
}

// Release hook for both types. A side drops only its width handle. The whole border drops its
// width handle and stales each side handle, since those point into the same record.
void staleSideAndWidth(lua_State* L, ElementUserdata* element, bool whole) {
    if (!whole) {
        auto* side = static_cast<BorderSide*>(element->record);
        releaseViewportHandle(L, side->widthHandle.ref);
        return;
    }
    auto* border = static_cast<BorderAppearance*>(element->record);
    releaseViewportHandle(L, border->widthHandle.ref);
    for (BorderSide& side : border->sides)
        staleCachedElement(L, side.handle.ref);
}

} // namespace

// Both types share the index and newindex handlers; only release differs, telling
// staleSideAndWidth whether the record is the whole border.
const ElementType kBorderAppearanceType{
    .name = "border appearance",
    .staleName = kStaleName,
    .index = borderIndex,
    .newindex = borderNewIndex,
    .gc = elementGc,
    .release = [](lua_State* L, ElementUserdata* e) { staleSideAndWidth(L, e, true); },
};

const ElementType kBorderSideAppearanceType{
    .name = "border side appearance",
    .staleName = kStaleName,
    .index = borderIndex,
    .newindex = borderNewIndex,
    .gc = elementGc,
    .release = [](lua_State* L, ElementUserdata* e) { staleSideAndWidth(L, e, false); },
};

// Cached in border.handle, so a script gets one userdata for this border until it goes stale.
void pushBorderAppearance(lua_State* L, BorderAppearance& border) {
    pushCachedElement(L, border.handle.ref, kBorderAppearanceType, &border);
}

} // namespace qm
