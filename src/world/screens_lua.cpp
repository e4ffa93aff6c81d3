// The "screens" element: a game's screens as scripts see them.
#include <lua.hpp>

#include <cmath>
#include <string>

#include "core/error.h"
#include "defs/direction.h"
#include "defs/property_path.h"
#include "defs/scalars.h"
#include "gfx/window.h"
#include "script/binding.h"
#include "script/element.h"
#include "script/lua_util.h"
#include "world/cameras/camera_instance.h"
#include "world/screens.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "2A95D7C31E0F648";

// Argument 1 must be a screens element, and its record is the game's ScreenSet.
ScreenSet& checkScreens(lua_State* L) {
    return *static_cast<ScreenSet*>(checkElement(L, 1, kScreensType)->record);
}

// The slot of an integer key 1 to 4, or null.
ScreenSlot* slotOf(lua_State* L, ScreenSet& screens, int index) {
    if (lua_type(L, index) != LUA_TNUMBER) return nullptr;
    lua_Number key = lua_tonumber(L, index);
    // The negated range test also rejects NaN. Key 2.0 gives slot 1, while 2.5, 0 and 5 give null.
    if (!(key >= 1 && key <= kMaxScreens) || key != std::trunc(key)) return nullptr;
    return &screens.slots[static_cast<int>(key) - 1];
}

void pushSlotCamera(lua_State* L, const ScreenSlot& slot) {
    slot.cameraRef.push(L);
}

int screensIndex(lua_State* L) {
    ScreenSet& screens = checkScreens(L);
    // Integer keys are tried first, so 1 to 4 always read a slot's camera rather than a named
    // field.
    if (ScreenSlot* slot = slotOf(L, screens, 2)) {
        pushSlotCamera(L, *slot);
        return 1;
    }
    // A key that is not a string falls through as "" and ends at "Invalid index".
    const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "";
    if (std::string(key) == "count") {
        lua_pushinteger(L, screens.count);
        return 1;
    }
    if (std::string(key) == "split") {
        // Any split other than HORIZONTAL reads as "VERTICAL".
        lua_pushstring(L, screens.split == DIRECTION_HORIZONTAL ? "HORIZONTAL" : "VERTICAL");
        return 1;
    }
    return luaL_argerror(L, 2, "Invalid index");
}

int screensNewIndex(lua_State* L) {
    checkScreens(L);
    // The stack is reduced to table, key and value before the write is dispatched through the
    // mask. A key with no setter raises the read-only error.
    lua_settop(L, 3);
    if (!writeThroughMask(L, "newindexmask")) raiseReadOnly(L);
    return 0;
}

// Reads the written value as the SCREENS line "key: value" into fresh settings; a failure
// becomes a script error with the reader's message.
ScreenSettings readWritten(lua_State* L, const char* key) {
    // lua_tostring also converts numbers, so writing count = 2 is read as the line "COUNT: 2".
    const char* text = lua_type(L, 3) == LUA_TSTRING || lua_type(L, 3) == LUA_TNUMBER
                           ? lua_tostring(L, 3)
                           : nullptr;
    constexpr GuardRule rule{.fallback = "Invalid input", .mask = 0};
    if (!text) raiseGuardError(L, rule, rule.fallback);
    ScreenSettings settings;
    // screensRead runs in run-time mode, so only COUNT and SPLIT are valid keys. Its failures
    // become script errors, and only the key written is taken from the fresh settings.
    guard(L, rule, [&] {
        PropertyPath path;
        raisePathFault(path, path.push(0, key, text, PropertyForm::KeyValue));
        screensRead(settings, path, 0, true);
    });
    return settings;
}

// A changed layout lays every viewport, menu and canvas out again.
void relayOut(ScreenSet& screens, int32_t count, uint32_t split) {
    // An unchanged layout returns early, skipping both the rebuild and the generation bump.
    if (count == screens.count && split == screens.split) return;
    screens.count = count;
    screens.split = split;
    // Null settings give any new slot DEFAULT_CAMERA, and the empty player table means no player
    // can be tracked.
    screensBuild(screens, nullptr, RegistryRef());
    ++graphicsState().generation;
}

int setCount(lua_State* L) {
    ScreenSet& screens = checkScreens(L);
    // Only the count is taken from the fresh settings; the current split is kept.
    relayOut(screens, readWritten(L, "COUNT").count, screens.split);
    return 0;
}

int setSplit(lua_State* L) {
    ScreenSet& screens = checkScreens(L);
    relayOut(screens, screens.count, readWritten(L, "SPLIT").split);
    return 0;
}

// ipairs stops at the first empty slot.
int screensGeti(lua_State* L) {
    ScreenSet& screens = checkScreens(L);
    // ipairs starts with 0, so next is 1; the value returned for index 4 gives 5, which ends the
    // loop.
    int64_t next = checkClampedInteger(L, 2, -1, kMaxScreens) + 1;
    if (next < 1 || next > kMaxScreens || screens.slots[next - 1].cameraRef.empty()) return 0;
    lua_pushinteger(L, next);
    pushSlotCamera(L, screens.slots[next - 1]);
    return 2;
}

// Only count and split have setters; the integer keys 1 to 4 are listed with none.
constexpr MaskEntry kScreensMask[] = {
    {"count", 0, setCount}, {"split", 0, setSplit}, {nullptr, 1, nullptr},
    {nullptr, 2, nullptr},  {nullptr, 3, nullptr},  {nullptr, 4, nullptr},
};

} // namespace

const ElementType kScreensType = [] {
    ElementType type;
    type.name = "screens";
    type.index = screensIndex;
    type.newindex = screensNewIndex;
    type.geti = screensGeti;
    type.mask = kScreensMask;
    return type;
}();

void pushScreens(lua_State* L, ScreenSet& screens) {
    pushCachedElement(L, screens.handle, kScreensType, &screens);
}

void staleScreens(lua_State* L, ScreenSet& screens) {
    staleCachedElement(L, screens.handle);
}

} // namespace qm
