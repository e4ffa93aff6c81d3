// The "mint" element and CreateMint.
//
// A mint element owns its running mint: the finaliser releases it with every handle of
// its parts. Reads come from the backing table; "position", "dimensions", "type" and
// "text" are written through the mask, "appearance" and "scripts" are read-only, and any
// other key is a free field.
#include <lua.hpp>

#include <string>

#include "core/error.h"
#include "defs/definition_tree.h"
#include "defs/lua_definitions.h"
#include "defs/registry.h"
#include "defs/script_container.h"
#include "defs/value_messages.h"
#include "gfx/viewport_lua.h"
#include "menu/menu_definition.h"
#include "menu/menu_instance.h"
#include "menu/mint.h"
#include "script/binding.h"
#include "script/element.h"
#include "text/text_lua.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "5E0B2A97C14D6F3";

Mint& mintAt(lua_State* L) {
    return *static_cast<Mint*>(checkElement(L, 1, kMintType)->record);
}

void pushTypeWord(lua_State* L, const Mint& mint) {
    if (const char* word = mintTypeWord(mint.type)) {
        lua_pushstring(L, word);
    } else {
        lua_pushnil(L);
    }
}

void buildBackingTable(lua_State* L, Mint& mint) {
    lua_newtable(L);
    pushViewportHandle(L, mint.positionHandle.ref, VIEWPORT_RECT_POSITION, &mint.bounds, nullptr,
                       nullptr);
    lua_setfield(L, -2, "position");
    pushViewportHandle(L, mint.dimensionsHandle.ref, VIEWPORT_DIMENSION, &mint.bounds, nullptr,
                       nullptr);
    lua_setfield(L, -2, "dimensions");
    pushTypeWord(L, mint);
    lua_setfield(L, -2, "type");
    pushMintAppearance(L, mint.appearance);
    lua_setfield(L, -2, "appearance");
    pushScriptContainer(L, *mint.scripts);
    lua_setfield(L, -2, "scripts");
    pushTextBuffer(L, mint.text);
    lua_setfield(L, -2, "text");
    mint.backing = takeRef(L);
}

// Writes of the bounds go through the handle the backing table holds.
int setBoundsField(lua_State* L, const char* field) {
    Mint& mint = mintAt(L);
    mint.backing.push(L);
    lua_getfield(L, -1, field);
    assignComposite(L, lua_gettop(L), 3);
    return 0;
}

int setType(lua_State* L) {
    Mint& mint = mintAt(L);
    const char* word = luaL_checkstring(L, 3);
    int32_t type = MINT_UNSET;
    guard(L, {.arg = 3, .fallback = "Interpretation failure"}, [&] {
        if (!mintTypeOf(word, type)) failInterpret(word);
    });
    mint.type = type;
    pushTypeWord(L, mint);
    setReferencedField(L, mint.backing, "type");
    return 0;
}

int setTextField(lua_State* L) {
    Mint& mint = mintAt(L);
    setText(mint.text, luaL_checkstring(L, 3));
    return 0;
}

constexpr MaskEntry kMintMask[] = {
    {"position", 0, [](lua_State* L) { return setBoundsField(L, "position"); }},
    {"dimensions", 0, [](lua_State* L) { return setBoundsField(L, "dimensions"); }},
    {"type", 0, setType},
    {"text", 0, setTextField},
    {"appearance", 0, nullptr},
    {"scripts", 0, nullptr},
};

void releaseMint(lua_State* L, Mint* mint) {
    releaseViewportHandle(L, mint->positionHandle.ref);
    releaseViewportHandle(L, mint->dimensionsHandle.ref);
    staleMintAppearanceHandles(L, mint->appearance);
    staleTextBufferHandle(L, mint->text);
    delete mint;
}

// The mint is the element's own: it goes with the element, also while the state closes
// (the registry lives until every finaliser has run).
int mintGc(lua_State* L) {
    auto* element = static_cast<ElementUserdata*>(luaL_checkudata(L, 1, kMintType.name));
    if (element->stale) return 0;
    element->stale = true;
    releaseMint(L, static_cast<Mint*>(element->record));
    return 0;
}

void readMintLine(void* mint, PropertyPath& path) {
    readMint(*static_cast<Mint*>(mint), path, 0);
}

// The default appearance a new mint takes: that of the menu running the script, else
// MAIN_MENU's.
const MintAppearance& defaultAppearance(lua_State* L) {
    lua_getglobal(L, "self");
    MenuInstance* menu = toMenuInstance(L, -1);
    lua_pop(L, 1);
    if (menu) return menu->appearance.mints;
    ObjectQuery query;
    query.name = kMainMenuName;
    query.concreteType = CONCRETE_MENU;
    if (!findObject(query)) FATAL("Failed to find a menu with name %s", kMainMenuName);
    return static_cast<const MenuDefinition*>(query.definition)->appearance.mints;
}

int createMint(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    auto* mint = new Mint(kScriptMintName);
    DefinitionTree tree;
    definitionTreeCreate(tree, kScriptMintName, nullptr);
    constexpr GuardRule rule{};
    std::string message;
    bool read = guardWork(
        rule,
        [&] {
            tableToDefinitionTree(L, 1, tree, -1);
            walkDefinitionTree(tree, mint, readMintLine);
            completeMint(*mint);
        },
        &message);
    definitionTreeDestroy(tree);
    if (!read) {
        delete mint;
        raiseGuardError(L, rule, message);
    }
    inheritMintAppearance(mint->appearance, defaultAppearance(L));
    pushNewMintElement(L, mint);
    return 1;
}

} // namespace

const ElementType kMintType = [] {
    ElementType type = backedElementType<Mint, &Mint::backing>("mint", kMintMask);
    type.gc = mintGc;
    return type;
}();

void pushNewMintElement(lua_State* L, Mint* mint) {
    layOutMint(*mint);
    bindMintAppearance(mint->appearance, MINT_APPEARANCE_MINT, mintAppearanceChanged, mint);
    newElement(L, kMintType, mint);
    buildBackingTable(L, *mint);
}

Mint* toMint(lua_State* L, int index) {
    ElementUserdata* element = testElement(L, index, kMintType);
    return element && !element->stale ? static_cast<Mint*>(element->record) : nullptr;
}

void registerCreateMint(lua_State* L) {
    lua_register(L, "CreateMint", createMint);
}

} // namespace qm
