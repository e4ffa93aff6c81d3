#pragma once
// The look of a mint: its background colour pair (active while the mint is selected), its
// text appearance and its border. A menu holds one more as the default its mints inherit.
//
// Inheritance takes each value from above where the own one is unset or inherited
// (priority below 5). Changes made by scripts reach the owner's hook, whether they were
// made on the background, the text appearance or the border; the owner passes them on (a
// mint asks its menu again, a menu's default reaches its mints). While a value is being
// inherited the hook stays silent, so passing a change on never loops.
//
// Copies keep the values and drop the hooks and handles, which belong to one record.
#include <cstdint>

#include "gfx/appearance_priority.h"
#include "menu/border_appearance.h"
#include "text/text_appearance.h"

struct lua_State;

namespace qm {

class PropertyPath;
struct ElementType;
struct MintAppearance;

enum MintAppearanceKind : int32_t {
    MINT_APPEARANCE_MINT = 1, // a mint's own
    MINT_APPEARANCE_MENU = 2, // a menu's default for its mints
};

using MintAppearanceHook = void (*)(MintAppearance& appearance, void* owner);

struct MintAppearance {
    MintAppearance() = default;
    MintAppearance(const MintAppearance& other);
    MintAppearance& operator=(const MintAppearance&) = delete;

    ColorPair background;
    TextAppearance text;
    BorderAppearance border;

    int32_t kind = MINT_APPEARANCE_MINT; // MintAppearanceKind
    MintAppearanceHook onChange = nullptr;
    void* owner = nullptr;
    bool inheriting = false; // the hook is silent while set
    ElementRef handle;       // "mint appearance"
};

// Binds the owner's hook; the text appearance and border report to it from now on.
void bindMintAppearance(MintAppearance& appearance, int32_t kind, MintAppearanceHook hook,
                        void* owner);

// One property of an APPEARANCE block (a mint's) or of a menu's APPEARANCE MINTS block,
// its key at depth.
void readMintAppearance(MintAppearance& appearance, PropertyPath& path, uint32_t depth);

// Background colours, text appearance and border from above, where the own values take
// inheritance.
void inheritMintAppearance(MintAppearance& appearance, const MintAppearance& above);

// The owner's part goes away: every cached handle of it becomes stale.
void staleMintAppearanceHandles(lua_State* L, MintAppearance& appearance);

extern const ElementType kMintAppearanceType;
void pushMintAppearance(lua_State* L, MintAppearance& appearance);

} // namespace qm
