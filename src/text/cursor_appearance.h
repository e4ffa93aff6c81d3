#pragma once
// How the text cursor of an editable text looks: a block drawn over the glyph under it or
// the font's CURSOR glyph, its color and its blinking.
//
// Each value has a priority (appearance_priority.h). Blink is two counts, frames shown and
// frames hidden, both non-negative and not both zero, or unset (the cursor never blinks).
#include <cstdint>

#include "defs/scalars.h"
#include "gfx/appearance_priority.h"

namespace qm {

class PropertyPath;

enum CursorType : int32_t {
    CURSOR_UNSET = 0,
    CURSOR_BLOCK = 1,
    CURSOR_CHARACTER = 2,
};

struct CursorAppearance {
    int32_t type = CURSOR_UNSET; // CursorType
    uint8_t typePriority = PRIORITY_UNSET;
    PrioritizedColor color; // unset: the text color
    IntPair blink;          // (shown, hidden) frames, or unset
    uint8_t blinkPriority = PRIORITY_UNSET;
};

inline bool blinkIsSet(const CursorAppearance& cursor) {
    return cursor.blink.x != kUnsetInteger;
}

// "BLOCK" or "CHARACTER"; false for any other word.
bool cursorTypeOf(const char* word, int32_t& type);
// The word of a set type, null for unset.
const char* cursorTypeWord(int32_t type);

// "i i": the interpreter's error for other text, then "Cursor blink cannot contain negative
// integers" and "Cursor blink spec must contain at least one positive integer", each a
// recoverable error.
IntPair interpretBlink(const char* text);

// The CURSOR block: TYPE, COLOR, BLINK, key at depth; explicit priority.
void readCursorAppearance(CursorAppearance& cursor, PropertyPath& path, uint32_t depth);

// Takes each value from above that is set there, where the own one may be replaced.
void inheritCursorAppearance(CursorAppearance& cursor, const CursorAppearance& above);

} // namespace qm
