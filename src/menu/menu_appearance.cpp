/*
 * Reads a MENU's APPEARANCE block through a key table, takes missing values from the appearance
 * above, and exposes the result to scripts as the "menu appearance" element. Mint and border
 * values are handed to their own modules for reading, inheriting and scripting. Scripts may read
 * backgroundColor, mints and border, but write only backgroundColor, which then reaches the
 * owner's hook. Releasing the element stales the mint and border handles under it.
 */
#include "menu/menu_appearance.h"

#include <lua.hpp>

#include <cstring>

#include "defs/color.h"
#include "defs/color_lua.h"
#include "defs/key_table.h"
#include "script/element.h"

namespace qm {
namespace {

// BACKGROUND_COLOR is read at the key's own depth; MINTS and BORDER pass depth + 1, so their
// readers see the nested key.
constexpr KeyReader<MenuAppearance> kAppearanceKeys[] = {
    {"BACKGROUND_COLOR",
     [](MenuAppearance& a, PropertyPath& p, uint32_t d) {
         readColor(p, d, a.background.color, true);
         // A read value counts as explicit, so inheritance never replaces it.
         a.background.priority = PRIORITY_EXPLICIT;
     }},
    {"MINTS",
     [](MenuAppearance& a, PropertyPath& p, uint32_t d) { readMintAppearance(a.mints, p, d + 1); }},
    {"BORDER",
     [](MenuAppearance& a, PropertyPath& p, uint32_t d) { readBorder(a.border, p, d + 1); }},
};

MenuAppearance& appearanceAt(lua_State* L) {
    return *static_cast<MenuAppearance*>(checkElement(L, 1, kMenuAppearanceType)->record);
}

bool keyIs(lua_State* L, const char* name) {
    return lua_type(L, 2) == LUA_TSTRING && std::strcmp(lua_tostring(L, 2), name) == 0;
}

int appearanceIndex(lua_State* L) {
    MenuAppearance& a = appearanceAt(L);
    if (keyIs(L, "backgroundColor")) {
        pushColor(L, a.background.color);
    } else if (keyIs(L, "mints")) {
        pushMintAppearance(L, a.mints);
    } else if (keyIs(L, "border")) {
        pushBorderAppearance(L, a.border);
    } else {
        return luaL_argerror(L, 2, "Invalid field");
    }
    return 1;
}

int appearanceNewIndex(lua_State* L) {
    MenuAppearance& a = appearanceAt(L);
    lua_settop(L, 3);
    // Only backgroundColor can be written; mints and border change through their own handles.
    if (!keyIs(L, "backgroundColor")) return luaL_argerror(L, 2, "Invalid field");
    assignColor(L, 3, a.background.color, true, true);
    // An absent colour goes back to unset, so a later inheritance can fill it.
    a.background.priority = a.background.color.present ? PRIORITY_EXPLICIT : PRIORITY_UNSET;
    if (a.onBackgroundChange) a.onBackgroundChange(a.owner);
    return 0;
}

// Runs as the element's own release, so it leaves this element's handle alone and stales only what
// hangs below it.
void releaseHandles(lua_State* L, ElementUserdata* element) {
    auto& a = *static_cast<MenuAppearance*>(element->record);
    staleMintAppearanceHandles(L, a.mints);
    staleBorderHandles(L, a.border);
}

} // namespace

void readMenuAppearance(MenuAppearance& appearance, PropertyPath& path, uint32_t depth) {
    readKeyTable<MenuAppearance>(kAppearanceKeys, appearance, path, depth);
}

void inheritMenuAppearance(MenuAppearance& appearance, const MenuAppearance& above) {
    // The background is taken only while unset and only if MAIN_MENU's is present, and it is
    // marked inherited.
    if (appearance.background.priority == PRIORITY_UNSET && above.background.color.present) {
        appearance.background.color = above.background.color;
        appearance.background.priority = PRIORITY_INHERITED;
    }
    inheritMintAppearance(appearance.mints, above.mints);
    inheritBorder(appearance.border, above.border);
}

void staleMenuAppearanceHandles(lua_State* L, MenuAppearance& appearance) {
    // Unlike releaseHandles, this also stales the menu appearance handle itself.
    staleCachedElement(L, appearance.handle.ref);
    staleMintAppearanceHandles(L, appearance.mints);
    staleBorderHandles(L, appearance.border);
}

const ElementType kMenuAppearanceType{
    .name = "menu appearance",
    .index = appearanceIndex,
    .newindex = appearanceNewIndex,
    .gc = elementGc,
    .release = releaseHandles,
};

void pushMenuAppearance(lua_State* L, MenuAppearance& appearance) {
    pushCachedElement(L, appearance.handle.ref, kMenuAppearanceType, &appearance);
}

} // namespace qm
