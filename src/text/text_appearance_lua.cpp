/*
 * Exposes a TextAppearance to Lua as the "text appearance" element type, with field getters and
 * setters for its values. Getters push nil for unset values, and the position and margin come back
 * as viewport handles bound to the record. Every setter reads its new value from stack index 3,
 * updates the value and its priority together, and ends in noteTextAppearanceChanged, directly or
 * through the handle callbacks. The cursor and regions fields return cached sub-elements whose
 * record is the appearance itself.
 */
#include <lua.hpp>

#include "defs/color_lua.h"
#include "gfx/viewport_lua.h"
#include "script/element.h"
#include "text/text_appearance.h"
#include "text/text_lua.h"

namespace qm {
namespace {

TextAppearance& appearanceAt(lua_State* L) {
    // Argument 1 must be an element of the text appearance type, and its record is the appearance.
    return *static_cast<TextAppearance*>(checkElement(L, 1, kTextAppearanceType)->record);
}

TextAppearance& of(void* record) {
    return *static_cast<TextAppearance*>(record);
}

void pushWord(lua_State* L, const char* word) {
    if (word) {
        lua_pushstring(L, word);
    } else {
        lua_pushnil(L);
    }
}

// A write through the position's handle makes it an explicit position.
void positionChanged(lua_State*, void* data) {
    TextAppearance& a = of(data);
    a.positionIsDefault = false;
    a.positionPriority = PRIORITY_EXPLICIT;
    noteTextAppearanceChanged(a);
}

void marginChanged(lua_State*, void* data) {
    TextAppearance& a = of(data);
    // Clearing the margin through its handle drops its priority to unset. The default position is
    // rebuilt before the change is announced, so the hook sees a consistent position.
    a.marginPriority = lengthIsOmitted(a.margin) ? PRIORITY_UNSET : PRIORITY_EXPLICIT;
    syncDefaultPosition(a);
    noteTextAppearanceChanged(a);
}

void pushPosition(lua_State* L, TextAppearance& a) {
    pushViewportHandle(L, a.positionHandle, VIEWPORT_POSITION, &a.position, positionChanged, &a);
}

int getFont(lua_State* L, void* record) {
    pushWord(L, of(record).font.empty() ? nullptr : of(record).font.c_str());
    return 1;
}
int getAlignment(lua_State* L, void* record) {
    pushWord(L, alignmentWord(of(record).alignment));
    return 1;
}
int getPosition(lua_State* L, void* record) {
    TextAppearance& a = of(record);
    // nil when there is neither an explicit position nor a margin to derive the default from.
    if (!hasPosition(a)) {
        lua_pushnil(L);
        return 1;
    }
    pushPosition(L, a);
    return 1;
}
int getLineHeight(lua_State* L, void* record) {
    if (of(record).lineHeight == kUnsetInteger) {
        lua_pushnil(L);
    } else {
        lua_pushinteger(L, of(record).lineHeight);
    }
    return 1;
}
int getCursor(lua_State* L, void* record) {
    pushCachedElement(L, of(record).cursorHandle.ref, kCursorAppearanceType, record);
    return 1;
}
int getMargin(lua_State* L, void* record) {
    TextAppearance& a = of(record);
    // An omitted margin reads as nil rather than as a handle.
    if (lengthIsOmitted(a.margin)) {
        lua_pushnil(L);
        return 1;
    }
    pushViewportHandle(L, a.marginHandle, VIEWPORT_LENGTH, &a.margin, marginChanged, &a);
    return 1;
}
int getWrap(lua_State* L, void* record) {
    pushWord(L, wrapWord(of(record).wrap));
    return 1;
}
int getRegions(lua_State* L, void* record) {
    pushCachedElement(L, of(record).regionsHandle.ref, kTextRegionContainerType, record);
    return 1;
}
int getPlaceholderColor(lua_State* L, void* record) {
    pushColor(L, of(record).placeholderColor.color);
    return 1;
}
int getActiveColor(lua_State* L, void* record) {
    pushColor(L, of(record).colors.active.color);
    return 1;
}
int getInactiveColor(lua_State* L, void* record) {
    pushColor(L, of(record).colors.inactive.color);
    return 1;
}

uint8_t priorityOf(bool set) {
    return set ? PRIORITY_EXPLICIT : PRIORITY_UNSET;
}

int setFont(lua_State* L) {
    TextAppearance& a = appearanceAt(L);
    const char* name = optionalString(L, "nil or string");
    a.font = name ? name : "";
    // A name set by script has no definition line, so the report context is cleared.
    a.fontSite.clear();
    a.fontPriority = priorityOf(name);
    noteTextAppearanceChanged(a);
    return 0;
}

// A word field: nil unsets it, a known word sets it, other words raise invalid.
int setWord(lua_State* L, bool (*parse)(const char*, int32_t&), int32_t& value, uint8_t& priority,
            const char* invalid) {
    const char* word = optionalString(L, "nil or string");
    int32_t parsed = 0;
    // An unknown word raises before anything is assigned. nil stores 0, the unset value, with
    // unset priority.
    if (word && !parse(word, parsed)) return luaL_argerror(L, 3, invalid);
    value = parsed;
    priority = priorityOf(word);
    return 0;
}

int setAlignment(lua_State* L) {
    TextAppearance& a = appearanceAt(L);
    setWord(L, alignmentOf, a.alignment, a.alignmentPriority, "Invalid alignment");
    noteTextAppearanceChanged(a);
    return 0;
}
int setWrap(lua_State* L) {
    TextAppearance& a = appearanceAt(L);
    setWord(L, wrapOf, a.wrap, a.wrapPriority, "Invalid wrap value");
    noteTextAppearanceChanged(a);
    return 0;
}

int setPosition(lua_State* L) {
    TextAppearance& a = appearanceAt(L);
    // nil returns the position to the default, which then follows the margin again.
    if (lua_isnil(L, 3)) {
        a.positionIsDefault = true;
        a.positionPriority = PRIORITY_UNSET;
        syncDefaultPosition(a);
        noteTextAppearanceChanged(a);
        return 0;
    }
    // Otherwise the value at index 3 is assigned onto the position handle, the same object that
    // script writes through the position field use.
    pushPosition(L, a);
    assignComposite(L, lua_gettop(L), 3);
    return 0;
}

int setLineHeight(lua_State* L) {
    TextAppearance& a = appearanceAt(L);
    if (lua_isnil(L, 3)) {
        a.lineHeight = kUnsetInteger;
    } else {
        if (lua_type(L, 3) != LUA_TNUMBER) luaL_typerror(L, 3, "nil or number");
        lua_Number height = lua_tonumber(L, 3);
        // The negated comparison also rejects NaN. Values above INT32_MAX clamp, and fractions
        // truncate, so 2.7 becomes 2.
        if (!(height >= 1)) return luaL_argerror(L, 3, "Line height not positive");
        a.lineHeight = height > INT32_MAX ? INT32_MAX : static_cast<int32_t>(height);
    }
    // nil clears both the height and its priority.
    a.lineHeightPriority = priorityOf(!lua_isnil(L, 3));
    noteTextAppearanceChanged(a);
    return 0;
}

int setMargin(lua_State* L) {
    TextAppearance& a = appearanceAt(L);
    // assignLength writes the margin in place. The shared margin callback then fixes the priority,
    // rebuilds the default position and announces the change.
    assignLength(L, 3, a.margin, AXIS_HORIZONTAL, true);
    marginChanged(L, &a);
    return 0;
}

int setColorField(lua_State* L, PrioritizedColor& (*field)(TextAppearance&)) {
    TextAppearance& a = appearanceAt(L);
    PrioritizedColor& color = field(a);
    assignColor(L, 3, color.color, true, true);
    // The priority follows whether the assigned color is present, so clearing the color also
    // unsets it.
    color.priority = priorityOf(color.color.present);
    noteTextAppearanceChanged(a);
    return 0;
}
int setPlaceholderColor(lua_State* L) {
    return setColorField(L,
                         [](TextAppearance& a) -> PrioritizedColor& { return a.placeholderColor; });
}
int setActiveColor(lua_State* L) {
    return setColorField(L, [](TextAppearance& a) -> PrioritizedColor& { return a.colors.active; });
}
int setInactiveColor(lua_State* L) {
    return setColorField(L,
                         [](TextAppearance& a) -> PrioritizedColor& { return a.colors.inactive; });
}

// kFieldNames and kFieldGetters are matched by position, so the two lists must keep the same
// order.
constexpr const char* kFieldNames[] = {
    "font", "alignment", "position",         "lineHeight",  "cursor",       "margin",
    "wrap", "regions",   "placeholderColor", "activeColor", "inactiveColor"};
constexpr FieldGetter kFieldGetters[] = {
    getFont, getAlignment, getPosition,         getLineHeight,  getCursor,       getMargin,
    getWrap, getRegions,   getPlaceholderColor, getActiveColor, getInactiveColor};
// Only these fields accept writes. cursor and regions are changed through their own elements.
constexpr MaskEntry kMask[] = {
    {"font", 0, setFont},
    {"alignment", 0, setAlignment},
    {"position", 0, setPosition},
    {"lineHeight", 0, setLineHeight},
    {"margin", 0, setMargin},
    {"wrap", 0, setWrap},
    {"placeholderColor", 0, setPlaceholderColor},
    {"activeColor", 0, setActiveColor},
    {"inactiveColor", 0, setInactiveColor},
};

} // namespace

const ElementType kTextAppearanceType =
    textElementType("text appearance", kFieldNames, kFieldGetters, kMask);

void pushTextAppearance(lua_State* L, TextAppearance& appearance) {
    pushCachedElement(L, appearance.handle.ref, kTextAppearanceType, &appearance);
}

} // namespace qm
