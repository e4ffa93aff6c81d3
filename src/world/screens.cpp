/*
 * Turns a game's SCREENS settings into up to kMaxScreens split screens. Definition files give
 * COUNT, SPLIT and SCREEN1 to SCREEN4 blocks of TRACKS and CAMERA lines, while scripts may change
 * only COUNT and SPLIT. screensFromSettings derives the count and split, and screensBuild must
 * follow it: each slot below the count gets a camera instance, a viewport laid out in slices and
 * an id, and slots past the count are released. Cameras whose TRACKS line names something are
 * attached to that player or actor instance.
 */
#include "world/screens.h"

#include <lua.hpp>

#include <cstdio>
#include <string>

#include "core/error.h"
#include "defs/direction.h"
#include "defs/key_table.h"
#include "defs/property_path.h"
#include "defs/property_site.h"
#include "defs/scalars.h"
#include "defs/value_messages.h"
#include "gfx/viewport.h"
#include "script/element.h"
#include "script/lua_state.h"
#include "script/registry_ref.h"
#include "world/actors/actor_handle.h"
#include "world/cameras/camera_attachment.h"
#include "world/cameras/camera_instance.h"
#include "world/player_lua.h"
#include "world/players/player.h"
#include "world/world.h"
#include "world/world_state.h"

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

// Size and position are given as slice expressions, for example "(180 SLICESx 360 SLICES)" and
// then "(180 SLICES, 0 SLICES)".
void layOut(ViewportRectangle& rect, const SliceRect& area) {
    initRectangle(rect, false, false, nullptr);
    char text[64];
    std::snprintf(text, sizeof text, "(%d SLICESx %d SLICES)", area.width, area.height);
    sizeRectangle(rect, text);
    std::snprintf(text, sizeof text, "(%d SLICES, %d SLICES)", area.x, area.y);
    moveRectangle(rect, text);
    markChanged(rect);
}

// A TRACKS name is a player's key in the game's player table before it is an instance's
// name.
void track(lua_State* L, CameraInstance& camera, const std::string& name, const std::string& site,
           const RegistryRef& playerTable) {
    // A name that is not a player in the table falls through to the instance lookup. The pop
    // removes both the looked-up value and the table.
    if (!playerTable.empty()) {
        playerTable.push(L);
        lua_pushlstring(L, name.data(), name.size());
        lua_rawget(L, -2);
        Player* player = toPlayer(L, -1);
        if (player) cameraAttach(L, camera, ATTACHED_PLAYER, &player->cameraTarget, -1);
        lua_pop(L, 2);
        if (player) return;
    }
    ActorInstance* instance = worldFindInstance(0, name.c_str());
    if (!instance) {
        // The error is reported at the TRACKS line's site.
        FATAL_AT_SITE(site.c_str(), [&] {
            RAISE(ERROR_RECOVERABLE, "Failed to find %s as player or instance in the game world",
                  name.c_str());
        });
    }
    // The instance's element is pushed for cameraAttach, which is given index -1, and then popped.
    pushActorInstance(L, *instance);
    cameraAttach(L, camera, ATTACHED_ACTOR, instance, -1);
    lua_pop(L, 1);
}

void giveCamera(ScreenSlot& slot, const ScreenSettings* settings, int32_t i,
                const RegistryRef& playerTable) {
    // Without settings, or without a CAMERA line, the DEFAULT_CAMERA object is used. A failure is
    // reported at the CAMERA line, else at the game's site, else at no site.
    const ScreenSettings::Entry* entry = settings ? &settings->entries[i] : nullptr;
    bool named = entry && !entry->camera.empty();
    const char* name = named ? entry->camera.c_str() : kDefaultCamera;
    slot.camera = cameraFromObject(name);
    if (!slot.camera) {
        const std::string none;
        const std::string& site = named ? entry->cameraSite : settings ? settings->gameSite : none;
        FATAL_AT_SITE(site.c_str(), [&] { RAISE(ERROR_RECOVERABLE, "Camera %s not found", name); });
    }
    lua_State* L = luaState();
    pushCameraInstance(L, *slot.camera);
    // The slot keeps a registry reference to the camera's element for as long as it holds the
    // camera.
    slot.cameraRef = takeRef(L);
    if (entry && !entry->tracks.empty())
        track(L, *slot.camera, entry->tracks, entry->tracksSite, playerTable);
}

void releaseSlot(ScreenSlot& slot) {
    lua_State* L = luaState();
    // The reference is dropped before the camera instance is destroyed. The slot then returns to
    // its defaults, so a later build gives it a camera, viewport and id anew.
    slot.cameraRef.reset();
    cameraInstanceDestroy(L, slot.camera);
    if (slot.viewport) viewportRectangleDestroy(slot.viewport);
    slot = ScreenSlot{};
}

// ---------------------------------------------------------------------------------------
// The SCREENS reader

void readCount(ScreenSettings& settings, PropertyPath& path, uint32_t depth) {
    int32_t count = kUnsetInteger;
    interpretInteger(propertyValue(path, depth), count);
    if (count < 1 || count > kMaxScreens) RAISE(ERROR_RECOVERABLE, "Invalid game screen count");
    // kUnsetInteger marks a count not yet read, so only a second COUNT warns.
    if (settings.count != kUnsetInteger) warnOverwrite();
    settings.count = count;
}

void readSplit(ScreenSettings& settings, PropertyPath& path, uint32_t depth) {
    uint32_t split = 0;
    interpretDirection(propertyValue(path, depth), split);
    if (split != DIRECTION_HORIZONTAL && split != DIRECTION_VERTICAL)
        RAISE(ERROR_RECOVERABLE, "Invalid game screen split direction");
    // Split 0 means unset.
    if (settings.split != 0) warnOverwrite();
    settings.split = split;
}

void readName(std::string& name, std::string& site, PropertyPath& path, uint32_t depth) {
    const char* value = propertyValue(path, depth);
    if (!name.empty()) warnOverwrite();
    name = value;
    // The site is kept so that a later missing camera or tracked name can be reported at this
    // line.
    site = currentPropertySite().context;
}

constexpr KeyReader<ScreenSettings::Entry> kScreenKeys[] = {
    {"TRACKS", [](ScreenSettings::Entry& e, PropertyPath& p,
                  uint32_t d) { readName(e.tracks, e.tracksSite, p, d); }},
    {"CAMERA", [](ScreenSettings::Entry& e, PropertyPath& p,
                  uint32_t d) { readName(e.camera, e.cameraSite, p, d); }},
};

// SCREENn: a block of TRACKS and CAMERA lines for screen n.
template <int N> void readScreen(ScreenSettings& settings, PropertyPath& path, uint32_t depth) {
    // A bare SCREENn line with nothing beneath it sets nothing.
    if (path.depth() > depth + 1)
        readKeyTable<ScreenSettings::Entry>(kScreenKeys, settings.entries[N], path, depth + 1);
}

constexpr KeyReader<ScreenSettings> kDefinitionKeys[] = {
    {"COUNT", readCount},       {"SPLIT", readSplit},       {"SCREEN1", readScreen<0>},
    {"SCREEN2", readScreen<1>}, {"SCREEN3", readScreen<2>}, {"SCREEN4", readScreen<3>},
};

// Scripts change the layout only.
constexpr KeyReader<ScreenSettings> kRunTimeKeys[] = {
    {"COUNT", readCount},
    {"SPLIT", readSplit},
};

bool validLayout(const ScreenSet& screens) {
    bool split = screens.split == DIRECTION_HORIZONTAL || screens.split == DIRECTION_VERTICAL;
    return split && screens.count >= 1 && screens.count <= kMaxScreens;
}

} // namespace

void screensRead(ScreenSettings& settings, PropertyPath& path, uint32_t depth, bool runTime) {
    if (runTime)
        readKeyTable<ScreenSettings>(kRunTimeKeys, settings, path, depth);
    else
        readKeyTable<ScreenSettings>(kDefinitionKeys, settings, path, depth);
}

void screensFromSettings(ScreenSet& screens, const ScreenSettings& settings) {
    // An unset split becomes vertical. An explicit COUNT wins; otherwise the count is the highest
    // screen with TRACKS or CAMERA. For example, only SCREEN3 set gives 3, and none set gives 1.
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

void screensBuild(ScreenSet& screens, const ScreenSettings* settings,
                  const RegistryRef& playerTable) {
    // A slot that already has a camera keeps it, so a run-time COUNT change adds or releases only
    // the slots at the edge. Every slot in use is laid out again from the current count and split.
    for (int32_t i = 0; i < kMaxScreens; ++i) {
        ScreenSlot& slot = screens.slots[i];
        if (i >= screens.count) {
            if (slot.camera) releaseSlot(slot);
            continue;
        }
        if (!slot.camera) giveCamera(slot, settings, i, playerTable);
        if (!validLayout(screens)) FATAL_BARE();
        if (!slot.viewport) slot.viewport = viewportRectangleCreate(false, false, nullptr);
        layOut(*slot.viewport, screenLayout(screens.count, screens.split, i));
        // Ids are drawn from the world state's counter and kept while the slot lives.
        if (slot.id == -1) slot.id = worldState().nextScreenId++;
    }
}

void screensDestroy(ScreenSet& screens) {
    // Slots holding a camera or a viewport are released.
    for (ScreenSlot& slot : screens.slots) {
        if (slot.camera || slot.viewport) releaseSlot(slot);
    }
}

} // namespace qm
