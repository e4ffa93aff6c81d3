// The selected mint of a menu, its "selectedMint" field, and navigation by direction.
//
// The menu keeps the selected mint's element referenced, so a script that removes the mint
// from the "mints" table cannot free it under the menu; "selectedMint" shows it only
// while the table holds it.
#include <lua.hpp>

#include <cstdlib>
#include <vector>

#include "menu/menu_instance.h"
#include "menu/mint.h"
#include "script/element.h"

namespace qm {
namespace {

struct Candidate {
    // The index is 1-based.
    int index; // in the array pushMenuMints made
    PixelPoint centre;
    Mint* mint;
};

void setSelectedField(lua_State* L, const MenuInstance& menu, int valueIndex) {
    // A negative index is made absolute because pushing the backing table shifts the stack: with 5
    // values on the stack, -1 becomes 5.
    valueIndex = valueIndex > 0 ? valueIndex : lua_gettop(L) + valueIndex + 1;
    menu.backing.push(L);
    lua_pushvalue(L, valueIndex);
    lua_setfield(L, -2, "selectedMint");
    lua_pop(L, 1);
}

// The index in the array at list of the element of mint, 0 when it holds none.
int findInList(lua_State* L, int list, int count, const Mint* mint) {
    // Compared by Mint pointer, so only the same copy matches, never another mint with equal
    // contents.
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L, list, i);
        bool found = toMint(L, -1) == mint;
        lua_pop(L, 1);
        if (found) return i;
    }
    return 0;
}

PixelPoint centreOf(MenuInstance& menu) {
    // The centre is recomputed only when the mint's bounds report a different change count from
    // the one cached.
    if (menu.centreChanges != menu.selected->bounds.changes) {
        menu.selectedCentre = rectangleCenter(menu.selected->bounds);
        menu.centreChanges = menu.selected->bounds.changes;
    }
    return menu.selectedCentre;
}

std::vector<Candidate> candidatesOf(lua_State* L, int list, int count) {
    std::vector<Candidate> candidates;
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L, list, i);
        Mint* mint = toMint(L, -1);
        lua_pop(L, 1);
        // Only buttons and inputs can be selected by navigation; other mints are left out,
        // although they keep their array index.
        if (mint->type == MINT_BUTTON || mint->type == MINT_INPUT)
            candidates.push_back(Candidate{i, rectangleCenter(mint->bounds), mint});
    }
    return candidates;
}

const Candidate* topLeftmost(const std::vector<Candidate>& candidates) {
    const Candidate* best = &candidates.front();
    for (const Candidate& c : candidates) {
        // Smallest y wins, and ties go to the smaller x: of (10,5) and (3,5), (3,5) is chosen. The
        // caller ensures the list is not empty.
        if (c.centre.y < best->centre.y ||
            (c.centre.y == best->centre.y && c.centre.x < best->centre.x))
            best = &c;
    }
    return best;
}

// The nearest candidate in the direction, or else the one farthest along its axis (the
// wrap-around): moving down from the lowest mint reaches the one farthest above it.
const Candidate* inDirection(const std::vector<Candidate>& candidates, const Mint* current,
                             PixelPoint from, int32_t direction) {
    bool horizontal = direction == 1 || direction == 2;
    const Candidate* nearest = nullptr;
    double nearestDistance = 0;
    const Candidate* wrap = nullptr;
    int64_t wrapPrimary = 0, wrapSecondary = 0;
    for (const Candidate& c : candidates) {
        if (c.mint == current) continue;
        int64_t dx = int64_t{c.centre.x} - from.x;
        int64_t dy = int64_t{c.centre.y} - from.y;
        // A candidate exactly level on the axis is not ahead: moving down, a mint with dy = 0 is
        // never the nearest.
        bool ahead = (direction == 1 && dx < 0) || (direction == 2 && dx > 0) ||
                     (direction == 4 && dy < 0) || (direction == 8 && dy > 0);
        // Euclidean distance squared: from (100,100) moving down, (120,150) at 2900 beats
        // (100,200) at 10000.
        double distance = static_cast<double>(dx) * dx + static_cast<double>(dy) * dy;
        if (ahead && (!nearest || distance < nearestDistance)) {
            nearest = &c;
            nearestDistance = distance;
        }
        int64_t primary = std::llabs(horizontal ? dx : dy);
        int64_t secondary = std::llabs(horizontal ? dy : dx);
        // Largest distance along the axis wins, ties going to the smallest offset across it; from
        // (100,200) moving down with (100,50) and (100,100) left, (100,50) is chosen with 150.
        if (!wrap || primary > wrapPrimary ||
            (primary == wrapPrimary && secondary < wrapSecondary)) {
            wrap = &c;
            wrapPrimary = primary;
            wrapSecondary = secondary;
        }
    }
    // The wrap-around is used only when no candidate lies ahead.
    return nearest ? nearest : wrap;
}

} // namespace

void menuSelect(lua_State* L, MenuInstance& menu, int elementIndex) {
    // The previous mint's reference is dropped before the new one is taken.
    menu.selectedRef.reset();
    menu.selected = elementIndex ? toMint(L, elementIndex) : nullptr;
    if (!menu.selected) {
        lua_pushnil(L);
        setSelectedField(L, menu, -1);
        lua_pop(L, 1);
        return;
    }
    // Forces centreOf to recompute: with changes at 5, centreChanges becomes 4 and no longer
    // matches; at 0 it wraps to UINT32_MAX, which also differs.
    menu.centreChanges = menu.selected->bounds.changes - 1;
    centreOf(menu);
    menu.selectedRef = refTo(L, elementIndex);
    setSelectedField(L, menu, elementIndex);
}

void menuNavigate(lua_State* L, MenuInstance& menu, int32_t direction) {
    int count = pushMenuMints(L, menu, false);
    int list = lua_gettop(L);
    std::vector<Candidate> candidates = candidatesOf(L, list, count);
    const Mint* current = nullptr;
    for (const Candidate& c : candidates) {
        // current stays null when the selected mint has left the "mints" table or is not a button
        // or input.
        if (c.mint == menu.selected) current = c.mint;
    }
    const Candidate* choice = nullptr;
    if (candidates.empty()) {
        choice = nullptr;
    } else if (!current) {
        // With no valid selection, any direction, 0 included, falls back to the top-leftmost
        // candidate.
        choice = topLeftmost(candidates);
    } else if (direction != 0) {
        choice = inDirection(candidates, current, centreOf(menu), direction);
    }
    if (choice) {
        lua_rawgeti(L, list, choice->index);
        menuSelect(L, menu, lua_gettop(L));
    }
    // Drops the array and anything pushed after it, so the stack is as it was on entry.
    lua_settop(L, list - 1);
}

void refreshSelectedMint(lua_State* L, void* record) {
    auto& menu = *static_cast<MenuInstance*>(record);
    int top = lua_gettop(L);
    menu.backing.push(L);
    lua_getfield(L, -1, "mints");
    bool table = lua_istable(L, -1);
    lua_getfield(L, -2, "selectedMint");
    bool current = menu.selected && toMint(L, -1) == menu.selected;
    lua_settop(L, top);
    // Nothing to do when "mints" is not a table, or when the field already shows the selected
    // mint.
    if (!table || current) return;
    int count = pushMenuMints(L, menu, false);
    // The mint is shown only while "mints" holds it; otherwise the field is cleared to nil,
    // although menu.selected and its reference stay.
    int at = menu.selected ? findInList(L, lua_gettop(L), count, menu.selected) : 0;
    if (at) {
        lua_rawgeti(L, -1, at);
    } else {
        lua_pushnil(L);
    }
    setSelectedField(L, menu, -1);
    lua_settop(L, top);
}

int setSelectedMint(lua_State* L) {
    auto& menu = *static_cast<MenuInstance*>(checkElement(L, 1, kMenuInstanceType)->record);
    menu.backing.push(L);
    lua_getfield(L, -1, "mints");
    if (!lua_istable(L, -1)) return luaL_argerror(L, 1, "Menu has no mints table");
    // Keeps exactly the element, key and value, so pushMenuMints's array lands at 4.
    lua_settop(L, 3);
    Mint* mint = toMint(L, 3);
    if (!mint) {
        // A value that is not a mint, nil included, clears the selection.
        menuSelect(L, menu, 0);
        return 0;
    }
    int count = pushMenuMints(L, menu, false);
    if (!findInList(L, lua_gettop(L), count, mint))
        return luaL_argerror(L, 3, "Mint is not in the menu's mints table");
    menuSelect(L, menu, 3);
    return 0;
}

} // namespace qm
