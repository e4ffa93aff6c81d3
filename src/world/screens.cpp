#include "world/screens.h"

#include <lua.hpp>

#include <cstdio>

#include "core/error.h"
#include "world/world_state.h"
#include "defs/direction.h"
#include "world/game_definition.h"
#include "defs/scalars.h"
#include "gfx/viewport.h"
#include "script/element.h"
#include "script/lua_state.h"
#include "world/camera_instance.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "C4E07B9A1D3F852";

constexpr const char* kDefaultCamera = "DEFAULT_CAMERA";

struct SliceRect {
    int32_t x, y, width, height;
};

// Where screen i of count screens lies, in SLICES of the window.
SliceRect screenLayout(int32_t count, uint32_t split, int32_t i) {
    switch (count) {
    case 1:
        return {0, 0, 360, 360};
    case 2:
        return split == DIRECTION_VERTICAL ? SliceRect{180 * i, 0, 180, 360}
                                           : SliceRect{0, 180 * i, 360, 180};
    case 3:
        return split == DIRECTION_VERTICAL ? SliceRect{120 * i, 0, 120, 360}
                                           : SliceRect{0, 120 * i, 360, 120};
    default:
        return {180 * (i % 2), 180 * (i / 2), 180, 180};
    }
}

void layOut(ViewportRectangle& rect, const SliceRect& area) {
    initRectangle(rect, false, false, nullptr);
    char text[64];
    std::snprintf(text, sizeof text, "(%d SLICESx %d SLICES)", area.width, area.height);
    sizeRectangle(rect, text);
    std::snprintf(text, sizeof text, "(%d SLICES, %d SLICES)", area.x, area.y);
    moveRectangle(rect, text);
    markChanged(rect);
}

void giveCamera(ScreenSlot& slot, const ScreenSettings* settings, int32_t i) {
    const char* name = kDefaultCamera;
    if (settings && !settings->entries[i].camera.empty())
        name = settings->entries[i].camera.c_str();
    slot.camera = cameraFromObject(name);
    if (!slot.camera) FATAL("Camera %s not found", name);
    lua_State* L = luaState();
    pushCameraInstance(L, *slot.camera);
    slot.cameraRef = luaL_ref(L, LUA_REGISTRYINDEX);
}

void releaseSlot(ScreenSlot& slot) {
    lua_State* L = luaState();
    luaL_unref(L, LUA_REGISTRYINDEX, slot.cameraRef);
    cameraInstanceFree(L, slot.camera);
    if (slot.viewport) releaseViewportRectangle(slot.viewport);
    slot = ScreenSlot{};
}

bool validLayout(const ScreenSet& screens) {
    bool split = screens.split == DIRECTION_HORIZONTAL || screens.split == DIRECTION_VERTICAL;
    return split && screens.count >= 1 && screens.count <= kMaxScreens;
}

} // namespace

void screensFromSettings(ScreenSet& screens, const ScreenSettings& settings) {
    screens.split = settings.split != 0 ? settings.split : DIRECTION_VERTICAL;
    if (settings.count != kUnsetInteger) {
        screens.count = settings.count;
        return;
    }
    screens.count = 1;
    for (int32_t i = 0; i < kMaxScreens; ++i) {
        const ScreenSettings::Entry& entry = settings.entries[i];
        if (!entry.tracks.empty() || !entry.camera.empty()) screens.count = i + 1;
    }
}

void screensBuild(ScreenSet& screens, const ScreenSettings* settings) {
    for (int32_t i = 0; i < kMaxScreens; ++i) {
        ScreenSlot& slot = screens.slots[i];
        if (i >= screens.count) {
            if (slot.camera) releaseSlot(slot);
            continue;
        }
        if (!slot.camera) giveCamera(slot, settings, i);
        if (!validLayout(screens)) FATAL_BARE();
        if (!slot.viewport) slot.viewport = newViewportRectangle(false, false, nullptr);
        layOut(*slot.viewport, screenLayout(screens.count, screens.split, i));
        if (slot.id == -1) slot.id = worldState().nextScreenId++;
    }
}

void screensDestroy(ScreenSet& screens) {
    for (ScreenSlot& slot : screens.slots) {
        if (slot.camera || slot.viewport) releaseSlot(slot);
    }
}

} // namespace qm
