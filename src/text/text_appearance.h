#pragma once
// The look of a text: its font, colors, alignment, wrapping, line height, margin, position,
// cursor appearance, placeholder color and regions, each value with its priority.
//
// The position is either given (explicit or inherited) or the default (margin, margin),
// which follows later margin changes; positionIsDefault tells which. Every change that a
// layout must see (a definition, a script write, inheritance, a region edit by script)
// goes through noteTextAppearanceChanged, which bumps the change counter that layouts
// compare and then calls the owner's hook, so a higher layer (a menu passing the change
// on to its mints) learns of it. Scroll moves of the position are not such changes: they
// move the drawing, not the glyphs.
//
// Copies keep every value and region and drop the handles and the hook, which belong to
// one record.
#include <cstdint>
#include <string>

#include "gfx/appearance_priority.h"
#include "gfx/viewport.h"
#include "gfx/viewport_lua.h"
#include "text/cursor_appearance.h"
#include "text/text_region.h"

struct lua_State;

namespace qm {

class PropertyPath;

enum TextAlignment : int32_t {
    ALIGN_UNSET = 0,
    ALIGN_LEFT = 1,
    ALIGN_RIGHT = 2,
    ALIGN_CENTER = 3,
};

enum TextWrap : int32_t {
    WRAP_UNSET = 0,
    WRAP_NONE = 1,
    WRAP_LINES = 2,
    WRAP_WORDS = 3,
};

struct TextAppearance;
// Told after every change of an appearance that has an owner.
using TextAppearanceHook = void (*)(TextAppearance& appearance, void* owner);

struct TextAppearance {
    TextAppearance();
    TextAppearance(const TextAppearance& other);
    TextAppearance& operator=(const TextAppearance& other);

    ColorPair colors;                  // the text's tint while selected and otherwise
    PrioritizedColor placeholderColor; // the tint of a shown placeholder
    std::string font;                  // font name, "" when unset
    std::string fontSite;              // report context of the line that named it
    uint8_t fontPriority = PRIORITY_UNSET;
    int32_t alignment = ALIGN_UNSET; // TextAlignment
    uint8_t alignmentPriority = PRIORITY_UNSET;
    ViewportPosition position;     // top-left of the text inside its box
    bool positionIsDefault = true; // position is (margin, margin), kept in step
    uint8_t positionPriority = PRIORITY_UNSET;
    int32_t lineHeight = kUnsetInteger; // game pixels, at least 1, or unset
    uint8_t lineHeightPriority = PRIORITY_UNSET;
    CursorAppearance cursor;
    ViewportLength margin; // omitted when unset
    uint8_t marginPriority = PRIORITY_UNSET;
    int32_t wrap = WRAP_UNSET; // TextWrap
    uint8_t wrapPriority = PRIORITY_UNSET;
    TextRegionContainer regions;

    uint32_t changes = 0;                  // bumped by every change layouts must see
    TextAppearanceHook onChange = nullptr; // set by the owner, not copied
    void* owner = nullptr;

    ElementRef handle;                          // "text appearance"
    ElementRef cursorHandle;                    // "cursor appearance"
    ElementRef regionsHandle;                   // "text region container"
    Uncopied<ViewportHandleRef> positionHandle; // "viewport position" over position
    Uncopied<ViewportHandleRef> marginHandle;   // "viewport length" over margin
};

// Words of alignment and wrap; false, or null, for anything else.
bool alignmentOf(const char* word, int32_t& alignment);
const char* alignmentWord(int32_t alignment);
bool wrapOf(const char* word, int32_t& wrap);
const char* wrapWord(int32_t wrap);

// Bumps the change counter and tells the owner.
void noteTextAppearanceChanged(TextAppearance& appearance);
// Rebuilds the default position from the margin when the default is in use.
void syncDefaultPosition(TextAppearance& appearance);
// Whether the default position exists: a position given, or a margin to derive it from.
bool hasPosition(const TextAppearance& appearance);

// The TEXT block of a mint appearance: one property, key at depth.
void readTextAppearance(TextAppearance& appearance, PropertyPath& path, uint32_t depth);

// Takes every value from above where the own one is unset or inherited (priority 4), and
// merges the regions by name: regions above that the own container lacks, or took from
// above before, are copied in. Then notes the change.
void inheritTextAppearance(TextAppearance& appearance, const TextAppearance& above);

// The owner's part goes away: its cached handles become stale.
void staleTextAppearanceHandles(lua_State* L, TextAppearance& appearance);

} // namespace qm
