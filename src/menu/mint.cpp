/*
 * Reads a mint's definition properties, checks that the definition is complete and builds the
 * running parts of a mint. readMint offers each key to a key table of the mint's own properties
 * first; a key the table does not take goes to the mint's script container, and a key neither
 * accepts fails interpretation. completeMint then requires a type and completes the bounds. The
 * copy constructor turns a definition into a running mint with its own script container, and
 * layOutMint adds the text layout that the destructor releases.
 */
#include "menu/mint.h"

#include <cstring>

#include "core/error.h"
#include "defs/key_table.h"
#include "defs/script_container.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "A47E19C2D05B83F";

// The order is the MintType numbering: index i is type i + 1, so "BUTTON" at index 1 is
// MINT_BUTTON (2), and mintTypeWord indexes back with type - 1.
constexpr const char* kTypeWords[] = {"LABEL", "BUTTON", "INPUT"};

// An unknown word fails interpretation; a second TYPE warns and then replaces the first.
void readType(Mint& mint, PropertyPath& path, uint32_t depth) {
    const char* word = propertyValue(path, depth);
    int32_t type = MINT_UNSET;
    if (!mintTypeOf(word, type)) failInterpret(word);
    if (mint.type != MINT_UNSET) warnOverwrite();
    mint.type = type;
}

// TEXT with a value is the text; TEXT with the child PLACEHOLDER the placeholder.
void readText(Mint& mint, PropertyPath& path, uint32_t depth) {
    // TEXT counts as a block when the path goes on past it to a child entry that is not terminal;
    // that child must be PLACEHOLDER, and any other child fails interpretation.
    bool block = path.depth() > depth + 1 && !path.entry(depth + 1).terminal;
    if (!block) {
        const char* text = propertyValue(path, depth);
        if (!mint.text.text.empty()) warnOverwrite();
        setText(mint.text, text);
        return;
    }
    const char* child = readPathEntry(path, depth + 1);
    if (std::strcmp(child, "PLACEHOLDER") != 0) failInterpret(child);
    const char* placeholder = propertyValue(path, depth + 1);
    if (!mint.text.placeholder.empty()) warnOverwrite();
    setPlaceholder(mint.text, placeholder);
}

// APPEARANCE hands its reader depth + 1, so the appearance reads the key below APPEARANCE, while
// the other readers take the value at the mint key's own depth.
constexpr KeyReader<Mint> kMintKeys[] = {
    {"POSITION",
     [](Mint& m, PropertyPath& p, uint32_t d) { readRectanglePosition(p, d, m.bounds); }},
    {"DIMENSIONS", [](Mint& m, PropertyPath& p, uint32_t d) { readRectangleSize(p, d, m.bounds); }},
    {"APPEARANCE",
     [](Mint& m, PropertyPath& p, uint32_t d) { readMintAppearance(m.appearance, p, d + 1); }},
    {"TYPE", readType},
    {"TEXT", readText},
    {"PRESS_SOUND",
     [](Mint& m, PropertyPath& p, uint32_t d) { readSoundName(p, d, m.pressSound); }},
    {"SELECTION_SOUND",
     [](Mint& m, PropertyPath& p, uint32_t d) { readSoundName(p, d, m.selectionSound); }},
};

} // namespace

Mint::Mint(const char* mintName) : name(mintName) {
    initRectangle(bounds, false, false, nullptr);
    scripts = containerCreate(kMintDefinitionNames, kMintLuaNames);
}

Mint::Mint(const Mint& definition)
    : name(definition.name), type(definition.type), appearance(definition.appearance),
      bounds(definition.bounds), text(definition.text), pressSound(definition.pressSound),
      selectionSound(definition.selectionSound) {
    // The copy's bounds start with stamp 0 instead of the definition's stamp.
    bounds.stamp = 0;
    // Each mint has its own container, which its destructor destroys, so sharing the definition's
    // pointer would destroy it twice.
    scripts = containerCopy(*definition.scripts);
}

Mint::~Mint() {
    // Only running mints have a layout, so a definition skips this release.
    if (layout) releaseTextLayout(*layout);
    containerDestroy(scripts);
}

bool mintTypeOf(const char* word, int32_t& type) {
    for (int32_t i = 0; i < 3; ++i) {
        if (std::strcmp(word, kTypeWords[i]) == 0) {
            type = i + 1;
            return true;
        }
    }
    return false;
}

const char* mintTypeWord(int32_t type) {
    return type >= MINT_LABEL && type <= MINT_INPUT ? kTypeWords[type - 1] : nullptr;
}

void readMint(Mint& mint, PropertyPath& path, uint32_t depth) {
    // A key the table handles ends here; only the others reach the scripts.
    if (tryKeyTable<Mint>(kMintKeys, mint, path, depth)) return;
    if (containerSetFromDefinition(*mint.scripts, path, depth) < 0)
        failInterpret(propertyKey(path, depth));
}

void completeMint(Mint& mint) {
    if (mint.type == MINT_UNSET) missingEssentialFor("mint type");
    completeRectangle(mint.bounds, false);
}

void layOutMint(Mint& mint) {
    // Any earlier layout is replaced; the layout is built from the text, the text part of the
    // appearance and the bounds.
    mint.layout = std::make_unique<TextLayout>();
    initTextLayout(*mint.layout, mint.text, mint.appearance.text, mint.bounds);
}

} // namespace qm
