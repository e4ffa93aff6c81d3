#pragma once
// The look of a menu: its background colour, the default mint appearance its mints
// inherit, and its own border. Scripts see it as the "menu appearance" element; a write of
// the background colour reaches the owner's hook, which recomputes the menu's stage flags.
//
// Copies keep the values and drop the hook and handles, which belong to one record.
#include "gfx/appearance_priority.h"
#include "menu/border_appearance.h"
#include "menu/mint_appearance.h"

struct lua_State;

namespace qm {

class PropertyPath;
struct ElementType;

struct MenuAppearance {
    MenuAppearance() { mints.kind = MINT_APPEARANCE_MENU; }
    MenuAppearance(const MenuAppearance& other)
        : background(other.background), mints(other.mints), border(other.border) {}
    MenuAppearance& operator=(const MenuAppearance&) = delete;

    PrioritizedColor background; // alpha allowed
    MintAppearance mints;        // the default of the menu's mints
    BorderAppearance border;     // the menu's own

    void (*onBackgroundChange)(void* owner) = nullptr;
    void* owner = nullptr;
    ElementRef handle; // "menu appearance"
};

// One property of a MENU's APPEARANCE block, its key at depth: BACKGROUND_COLOR, MINTS (a
// mint appearance block) or BORDER (a border block).
void readMenuAppearance(MenuAppearance& appearance, PropertyPath& path, uint32_t depth);

// From the appearance above (MAIN_MENU's): the background colour when unset, the default
// mint appearance and the border where the own values take inheritance.
void inheritMenuAppearance(MenuAppearance& appearance, const MenuAppearance& above);

// The owner's part goes away: every cached handle of it becomes stale.
void staleMenuAppearanceHandles(lua_State* L, MenuAppearance& appearance);

extern const ElementType kMenuAppearanceType;
void pushMenuAppearance(lua_State* L, MenuAppearance& appearance);

} // namespace qm
