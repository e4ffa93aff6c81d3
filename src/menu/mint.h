#pragma once
// Mints: the items of a menu. A LABEL only shows its text, a BUTTON can be pressed, an
// INPUT holds text the player edits.
//
// One record serves as definition (inside its MENU object, read from the mint's block) and
// as running mint (a copy made for a menu instance, or a mint a script made with
// CreateMint). A running mint lives in memory its "mint" element owns: it is released by
// the element's finaliser, and everything that points at it (the text layout, viewport
// and appearance handles) is a part of it. Running mints have a text layout over their
// text buffer, appearance and bounds, and a backing table.
//
// A mint remembers the MENU object of the menu that drew it last: a menu that draws a mint
// last drawn by another menu object first gives it its own default appearance.
#include <cstdint>
#include <memory>
#include <string>

#include "audio/sound_names.h"
#include "gfx/screen.h"
#include "gfx/viewport.h"
#include "gfx/viewport_lua.h"
#include "menu/mint_appearance.h"
#include "text/editable_text.h"
#include "text/text_layout.h"

struct lua_State;

namespace qm {

class PropertyPath;
struct ElementType;
struct GameObject;
struct ScriptContainer;

enum MintType : int32_t {
    MINT_UNSET = 0,
    MINT_LABEL = 1,
    MINT_BUTTON = 2,
    MINT_INPUT = 3,
};

constexpr const char* kScriptMintName = "DMint";

struct Mint {
    explicit Mint(const char* mintName);
    // A running copy of a definition: no layout, no backing table, not selected.
    Mint(const Mint& definition);
    ~Mint();
    Mint& operator=(const Mint&) = delete;

    std::string name;
    int32_t type = MINT_UNSET; // MintType
    MintAppearance appearance;
    ViewportRectangle bounds;            // POSITION and DIMENSIONS; complete once the mint is
    EditableText text;                   // text, placeholder, cursor, read-only flag
    std::unique_ptr<TextLayout> layout;  // running mints only
    ScriptContainer* scripts = nullptr;  // PRESS, SELECTION, DESELECTION, ACTIVE; owned
    SoundName pressSound;                // PRESS_SOUND: plays with PRESS
    SoundName selectionSound;            // SELECTION_SOUND: plays with SELECTION
    bool selected = false;               // SELECTION ran without a DESELECTION since
    UncopiedRef backing;                 // the backing table of a running mint
    const GameObject* drawnBy = nullptr; // the MENU object whose menu drew it last
    ViewportRef positionHandle;          // "viewport position" over the bounds
    ViewportRef dimensionsHandle;        // "viewport dimension" over the bounds
    PixelRect inputRect;                 // the text-input rectangle set last
    bool inputRectSet = false;
};

bool mintTypeOf(const char* word, int32_t& type);
const char* mintTypeWord(int32_t type);

// One property of the mint's block (or of a CreateMint table), its key at depth.
void readMint(Mint& mint, PropertyPath& path, uint32_t depth);
// "Missing essential information for mint type" without a type; the bounds must be
// complete ("Incomplete viewport rectangle").
void completeMint(Mint& mint);

// Makes a running mint's text layout.
void layOutMint(Mint& mint);

// The "mint" element (mint_lua.cpp). pushNewMintElement makes the element of a running
// mint (which it owns from then on) with its backing table; CreateMint is the global.
extern const ElementType kMintType;
void pushNewMintElement(lua_State* L, Mint* mint);
// The mint of the "mint" element at index, or null for any other value (or a stale one).
Mint* toMint(lua_State* L, int index);
void registerCreateMint(lua_State* L);

} // namespace qm
