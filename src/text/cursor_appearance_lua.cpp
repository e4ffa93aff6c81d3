/*
 * Exposes the cursor part of a text appearance to scripts as the "cursor appearance" element, with
 * the fields type, color and blink. Getters receive the record, which is a TextAppearance, and
 * read its cursor. Setters fetch the appearance from argument 1 and take the value from argument
 * 3. They set the field, set its priority (explicit for a value, unset for nil) and then report
 * the change with noteTextAppearanceChanged.
 */
#include <lua.hpp>

#include "defs/color_lua.h"
#include "script/binding.h"
#include "script/element.h"
#include "text/text_appearance.h"
#include "text/text_lua.h"

namespace qm {
namespace {

// The handle shows the cursor part of an appearance; the record is the appearance, whose
// change must be reported.
TextAppearance& appearanceAt(lua_State* L) {
    // checkElement refuses any argument 1 that is not a cursor appearance handle.
    return *static_cast<TextAppearance*>(checkElement(L, 1, kCursorAppearanceType)->record);
}

CursorAppearance& cursorOf(void* record) {
    return static_cast<TextAppearance*>(record)->cursor;
}

int getType(lua_State* L, void* record) {
    // An unset type reads as nil.
    const char* word = cursorTypeWord(cursorOf(record).type);
    if (word) {
        lua_pushstring(L, word);
    } else {
        lua_pushnil(L);
    }
    return 1;
}
int getColor(lua_State* L, void* record) {
    pushColor(L, cursorOf(record).color.color);
    return 1;
}
int getBlink(lua_State* L, void* record) {
    const CursorAppearance& cursor = cursorOf(record);
    if (!blinkIsSet(cursor)) {
        lua_pushnil(L);
    } else {
        // The string has the "shown hidden" form that interpretBlink parses, so a value read can
        // be written back unchanged; a blink of (30, 15) reads as "30 15".
        lua_pushfstring(L, "%d %d", cursor.blink.x, cursor.blink.y);
    }
    return 1;
}

int setType(lua_State* L) {
    TextAppearance& a = appearanceAt(L);
    const char* word = optionalString(L, "nil or string");
    int32_t type = CURSOR_UNSET;
    // Nil clears the type to CURSOR_UNSET with an unset priority. An unknown word raises an error
    // on argument 3 before anything is changed.
    if (word && !cursorTypeOf(word, type)) return luaL_argerror(L, 3, "Invalid cursor type");
    a.cursor.type = type;
    a.cursor.typePriority = word ? PRIORITY_EXPLICIT : PRIORITY_UNSET;
    noteTextAppearanceChanged(a);
    return 0;
}

int setColor(lua_State* L) {
    TextAppearance& a = appearanceAt(L);
    assignColor(L, 3, a.cursor.color.color, true, true);
    // The priority follows whether assignColor left a color present, so clearing the color also
    // clears its priority.
    a.cursor.color.priority = a.cursor.color.color.present ? PRIORITY_EXPLICIT : PRIORITY_UNSET;
    noteTextAppearanceChanged(a);
    return 0;
}

int setBlink(lua_State* L) {
    TextAppearance& a = appearanceAt(L);
    const char* text = optionalString(L, "nil or string");
    IntPair blink;
    // The parse runs under guard with argument 3 and a fallback message, so a malformed blink
    // string is reported against that argument.
    if (text)
        guard(L, {.arg = 3, .fallback = "Failed to parse string"},
              [&] { blink = interpretBlink(text); });
    // For nil, blink keeps its default-constructed IntPair.
    a.cursor.blink = blink;
    a.cursor.blinkPriority = text ? PRIORITY_EXPLICIT : PRIORITY_UNSET;
    noteTextAppearanceChanged(a);
    return 0;
}

// These three tables list the fields in the same order.
constexpr const char* kFieldNames[] = {"type", "color", "blink"};
constexpr FieldGetter kFieldGetters[] = {getType, getColor, getBlink};
constexpr MaskEntry kMask[] = {
    {"type", 0, setType},
    {"color", 0, setColor},
    {"blink", 0, setBlink},
};

} // namespace

const ElementType kCursorAppearanceType =
    textElementType("cursor appearance", kFieldNames, kFieldGetters, kMask);

} // namespace qm
