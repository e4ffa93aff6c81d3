/*
 * The "text region container" element over an appearance's regions, reached by name. Reading a
 * name gives the entry's cached region handle, assigning a table, another region handle or nil
 * replaces or removes the entry, and iteration walks the list in its current start order. Each
 * change resorts the list and reports it through noteTextAppearanceChanged.
 */
#include <lua.hpp>

#include <cstdio>
#include <string>

#include "core/error.h"
#include "defs/definition_tree.h"
#include "defs/lua_definitions.h"
#include "script/binding.h"
#include "script/element.h"
#include "text/text_appearance.h"
#include "text/text_lua.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "76DA9EDAFE78D35";

TextAppearance& appearanceAt(lua_State* L) {
    return *static_cast<TextAppearance*>(checkElement(L, 1, kTextRegionContainerType)->record);
}

void pushRegion(lua_State* L, TextAppearance& a, TextRegionEntry& entry) {
    // The owner is set here so that writes through this handle can resort this container and
    // report the change.
    entry.owner = &a;
    pushCachedElement(L, entry.handle.ref, kTextRegionType, &entry);
}

// The position of the entry of that name, or entries.size().
std::size_t indexOfName(const TextRegionContainer& regions, const char* name) {
    std::size_t i = 0;
    while (i < regions.entries.size() && regions.entries[i]->name != name)
        ++i;
    return i;
}

void removeRegion(lua_State* L, TextAppearance& a, const char* name) {
    auto& entries = a.regions.entries;
    std::size_t at = indexOfName(a.regions, name);
    if (at == entries.size()) return;
    // The handle is staled before the entry goes away, so a script still holding it gets "Stale
    // text region" from regionFromHandle instead of reaching the freed entry.
    staleCachedElement(L, entries[at]->handle.ref);
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(at));
}

void readRegionLine(void* target, PropertyPath& path) {
    readTextRegion(*static_cast<TextRegion*>(target), path, 0);
}

// The table at index 3 read as a region block; a definition error becomes a Lua error.
TextRegion regionFromTable(lua_State* L, const char* name) {
    // The table is turned into a definition tree named after the region and then read like a
    // region block.
    TextRegion region;
    DefinitionTree tree;
    definitionTreeCreate(tree, name, nullptr);
    constexpr GuardRule rule{};
    std::string message;
    bool read = guardWork(
        rule,
        [&] {
            tableToDefinitionTree(L, 3, tree, -1);
            walkDefinitionTree(tree, &region, readRegionLine);
        },
        &message);
    // The tree is destroyed before raising, since the raise does not return here.
    definitionTreeDestroy(tree);
    if (!read) raiseGuardError(L, rule, message);
    return region;
}

TextRegion regionFromHandle(lua_State* L) {
    auto* element = static_cast<ElementUserdata*>(luaL_checkudata(L, 3, kTextRegionType.name));
    if (element->stale) luaL_error(L, "Stale text region");
    // The region is copied by value; the new entry gets its own handle.
    return static_cast<TextRegionEntry*>(element->record)->region;
}

bool isRegionHandle(lua_State* L) {
    return testElement(L, 3, kTextRegionType) != nullptr;
}

int containerIndex(lua_State* L) {
    TextAppearance& a = appearanceAt(L);
    if (lua_type(L, 2) != LUA_TSTRING) return 0;
    TextRegionEntry* entry = findRegion(a.regions, lua_tostring(L, 2));
    if (!entry) return 0;
    pushRegion(L, a, *entry);
    return 1;
}

int containerNewIndex(lua_State* L) {
    TextAppearance& a = appearanceAt(L);
    const char* name = luaL_checkstring(L, 2);
    lua_settop(L, 3);
    TextRegion region;
    int type = lua_type(L, 3);
    if (type == LUA_TTABLE) {
        region = regionFromTable(L, name);
    } else if (isRegionHandle(L)) {
        region = regionFromHandle(L);
    } else if (type != LUA_TNIL) {
        luaL_typerror(L, 3, "table, text region, or nil ");
    }
    // The new value is read before the old entry goes, so a failed read keeps it. For c.a = c.a
    // the region is copied first, then the old entry and its handle are removed.
    removeRegion(L, a, name);
    if (type != LUA_TNIL) {
        auto entry = std::make_unique<TextRegionEntry>();
        entry->name = name;
        entry->region = region;
        entry->region.changed = true;
        // Appended and stably sorted, so among equal starts the newest assignment comes last and
        // wins where regions overlap.
        a.regions.entries.push_back(std::move(entry));
        sortRegions(a.regions);
    }
    noteTextAppearanceChanged(a);
    return 0;
}

int containerNext(lua_State* L) {
    TextAppearance& a = appearanceAt(L);
    const auto& entries = a.regions.entries;
    std::size_t next = 0;
    if (!lua_isnil(L, 2)) {
        next = indexOfName(a.regions, luaL_checkstring(L, 2));
        // Each step finds the previous key by a linear search; a key no longer present is reported
        // as Lua's next does.
        if (next == entries.size()) return luaL_error(L, "invalid key to 'next'");
        ++next;
    }
    if (next >= entries.size()) return 0;
    lua_pushstring(L, entries[next]->name.c_str());
    pushRegion(L, a, *entries[next]);
    return 2;
}

} // namespace

const ElementType kTextRegionContainerType{
    .name = "text region container",
    .index = containerIndex,
    .newindex = containerNewIndex,
    .gc = elementGc,
    .next = containerNext,
};

} // namespace qm
