/*
 * Parses the CURSOR block of a text appearance into a CursorAppearance and merges it with the
 * appearance above. readCursorAppearance passes each key at the given depth to readKeyTable with
 * the TYPE, COLOR and BLINK reader table; each reader interprets its value and marks that field
 * explicit. cursorTypeOf and cursorTypeWord turn words into CursorType values and back by their
 * position in one shared word list. inheritCursorAppearance then fills each field from above on
 * its own, as far as the field's priority allows.
 */
#include "text/cursor_appearance.h"

#include <cstring>

#include "core/error.h"
#include "defs/key_table.h"
#include "defs/scan_format.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "20B9A6DED5FA8CC";

// Index i holds the word of type i + 1, so this order must follow CursorType: BLOCK is 1 and
// CHARACTER is 2.
constexpr const char* kCursorTypeWords[] = {"BLOCK", "CHARACTER"};

void readType(CursorAppearance& cursor, PropertyPath& path, uint32_t depth) {
    const char* word = propertyValue(path, depth);
    int32_t type = CURSOR_UNSET;
    if (!cursorTypeOf(word, type)) failInterpret(word);
    // A repeated TYPE key warns, and the last one read wins.
    if (cursor.typePriority != PRIORITY_UNSET) warnOverwrite();
    cursor.type = type;
    cursor.typePriority = PRIORITY_EXPLICIT;
}

void readCursorColor(CursorAppearance& cursor, PropertyPath& path, uint32_t depth) {
    readColor(path, depth, cursor.color.color, true);
    cursor.color.priority = PRIORITY_EXPLICIT;
}

void readBlink(CursorAppearance& cursor, PropertyPath& path, uint32_t depth) {
    IntPair blink = interpretBlink(propertyValue(path, depth));
    // The warning depends on whether a blink value is present, not on its priority, so an
    // inherited blink also triggers it.
    if (blinkIsSet(cursor)) warnOverwrite();
    cursor.blink = blink;
    cursor.blinkPriority = PRIORITY_EXPLICIT;
}

constexpr KeyReader<CursorAppearance> kCursorKeys[] = {
    {"TYPE", readType},
    {"COLOR", readCursorColor},
    {"BLINK", readBlink},
};

} // namespace

bool cursorTypeOf(const char* word, int32_t& type) {
    // The bound 2 is the length of the word list. Matching is exact and case-sensitive:
    // "CHARACTER" matches at i = 1 and gives 2, while "block" matches nothing and leaves type
    // untouched.
    for (int32_t i = 0; i < 2; ++i) {
        if (std::strcmp(word, kCursorTypeWords[i]) == 0) {
            type = i + 1;
            return true;
        }
    }
    return false;
}

const char* cursorTypeWord(int32_t type) {
    // The range check comes before indexing; CURSOR_UNSET and any other value give null.
    return type == CURSOR_BLOCK || type == CURSOR_CHARACTER ? kCursorTypeWords[type - 1] : nullptr;
}

IntPair interpretBlink(const char* text) {
    IntPair blink;
    // "30 15" gives 30 frames shown and 15 hidden. "30 0" passes both checks below, while "0 0"
    // and "-1 5" are refused.
    scanFormat(text, "i i", &blink.x, &blink.y);
    if (blink.x < 0 || blink.y < 0)
        RAISE(ERROR_RECOVERABLE, "Cursor blink cannot contain negative integers");
    if (blink.x == 0 && blink.y == 0)
        RAISE(ERROR_RECOVERABLE, "Cursor blink spec must contain at least one positive integer");
    return blink;
}

void readCursorAppearance(CursorAppearance& cursor, PropertyPath& path, uint32_t depth) {
    readKeyTable<CursorAppearance>(kCursorKeys, cursor, path, depth);
}

void inheritCursorAppearance(CursorAppearance& cursor, const CursorAppearance& above) {
    // A field is taken only when it is set above and takesInherited allows replacing the own
    // field. It is then marked inherited, so it stays apart from an explicit value.
    if (above.typePriority != PRIORITY_UNSET && takesInherited(cursor.typePriority)) {
        cursor.type = above.type;
        cursor.typePriority = PRIORITY_INHERITED;
    }
    if (above.color.priority != PRIORITY_UNSET && takesInherited(cursor.color.priority))
        cursor.color = PrioritizedColor{above.color.color, PRIORITY_INHERITED};
    if (above.blinkPriority != PRIORITY_UNSET && takesInherited(cursor.blinkPriority)) {
        cursor.blink = above.blink;
        cursor.blinkPriority = PRIORITY_INHERITED;
    }
}

} // namespace qm
