/*
 * The "text region" element over one region entry: getters present its fields as strings or
 * colors, and setters parse, check and store them. Every write goes through regionWritten, which
 * marks the region changed, drops the inherited flag and, when the entry has an owner, resorts the
 * owner's regions and reports the change. nil clears a field.
 */
#include <lua.hpp>

#include "defs/color_lua.h"
#include "defs/scan_format.h"
#include "script/binding.h"
#include "script/element.h"
#include "text/text_appearance.h"
#include "text/text_lua.h"

namespace qm {
namespace {

TextRegionEntry& entryAt(lua_State* L) {
    return *static_cast<TextRegionEntry*>(checkElement(L, 1, kTextRegionType)->record);
}

TextRegion& regionOf(void* record) {
    return static_cast<TextRegionEntry*>(record)->region;
}

// After every write: the container is sorted again and the layout starts over.
void regionWritten(TextRegionEntry& entry) {
    entry.region.changed = true;
    // A written region no longer counts as inherited, so inheritance stops refreshing it.
    entry.inherited = false;
    // owner is only set when the container pushes the handle; without it only the flags change.
    if (!entry.owner) return;
    sortRegions(entry.owner->regions);
    noteTextAppearanceChanged(*entry.owner);
}

void pushPair(lua_State* L, const char* format, const IntPair& pair) {
    lua_pushfstring(L, format, pair.x, pair.y);
}

int getRange(lua_State* L, void* record) {
    const TextRegion& region = regionOf(record);
    if (!regionHasRange(region)) {
        lua_pushnil(L);
    } else {
        pushPair(L, "[%d,%d)", region.range);
    }
    return 1;
}
int getFont(lua_State* L, void* record) {
    const TextRegion& region = regionOf(record);
    if (region.font.empty()) {
        lua_pushnil(L);
    } else {
        lua_pushstring(L, region.font.c_str());
    }
    return 1;
}
int getOffset(lua_State* L, void* record) {
    IntPair offset = regionOf(record).offset;
    // An unset offset reads as "(0,0)".
    if (offset.x == kUnsetInteger) offset = IntPair{0, 0};
    pushPair(L, "(%d,%d)", offset);
    return 1;
}

template <Color TextRegion::*Member> int getColor(lua_State* L, void* record) {
    pushColor(L, regionOf(record).*Member);
    return 1;
}

// Reads "(i,i)"-like text into pair; a failure raises its message, or fallback.
void scanPair(lua_State* L, const char* text, const char* format, IntPair& pair,
              const char* fallback) {
    // A scan failure is raised against argument 3 with the fallback message.
    guard(L, {.arg = 3, .fallback = fallback}, [&] { scanFormat(text, format, &pair.x, &pair.y); });
}

int setRange(lua_State* L) {
    TextRegionEntry& entry = entryAt(L);
    const char* text = optionalString(L, "string or nil");
    IntPair range;
    if (text) {
        scanPair(L, text, "[i,i)", range, "Invalid range");
        // Same rule as checkRegionRange, raised as an argument error, e.g. "[1,2)" covers glyph 0
        // only and "[3,3)" fails.
        if (range.x < 1 || range.x >= range.y) return luaL_argerror(L, 3, "Invalid region range");
    }
    entry.region.range = range;
    regionWritten(entry);
    return 0;
}

int setFont(lua_State* L) {
    TextRegionEntry& entry = entryAt(L);
    const char* name = optionalString(L, "string or nil");
    // nil stores the empty name, which means the text's own font.
    entry.region.font = name ? name : "";
    regionWritten(entry);
    return 0;
}

int setOffset(lua_State* L) {
    TextRegionEntry& entry = entryAt(L);
    const char* text = optionalString(L, "string or nil");
    // nil stores an explicit (0,0).
    IntPair offset{0, 0};
    if (text) scanPair(L, text, "(i,i)", offset, "Invalid offset");
    entry.region.offset = offset;
    regionWritten(entry);
    return 0;
}

template <Color TextRegion::*Member> int setColor(lua_State* L) {
    TextRegionEntry& entry = entryAt(L);
    // Only a string or nil gets past here to assignColor.
    if (!lua_isnil(L, 3) && lua_type(L, 3) != LUA_TSTRING) luaL_typerror(L, 3, "string or nil");
    assignColor(L, 3, entry.region.*Member, true, true);
    regionWritten(entry);
    return 0;
}

// Names, getters and mask entries are matched by position, so all three lists must keep the same
// order.
constexpr const char* kFieldNames[] = {
    "range", "font", "offset", "activeColor", "activeBgColor", "inactiveColor", "inactiveBgColor"};
constexpr FieldGetter kFieldGetters[] = {getRange,
                                         getFont,
                                         getOffset,
                                         getColor<&TextRegion::active>,
                                         getColor<&TextRegion::activeBackground>,
                                         getColor<&TextRegion::inactive>,
                                         getColor<&TextRegion::inactiveBackground>};
constexpr MaskEntry kMask[] = {
    {"range", 0, setRange},
    {"font", 0, setFont},
    {"offset", 0, setOffset},
    {"activeColor", 0, setColor<&TextRegion::active>},
    {"activeBgColor", 0, setColor<&TextRegion::activeBackground>},
    {"inactiveColor", 0, setColor<&TextRegion::inactive>},
    {"inactiveBgColor", 0, setColor<&TextRegion::inactiveBackground>},
};

} // namespace

const ElementType kTextRegionType =
    textElementType("text region", kFieldNames, kFieldGetters, kMask);

} // namespace qm
