#pragma once
// The screens of a running game: one to four rectangles of the window, each with its own
// camera, laid out side by side (VERTICAL split) or stacked (HORIZONTAL).
//
// A slot below the count has a camera (the settings' SCREENn CAMERA, else DEFAULT_CAMERA),
// a viewport in SLICES and a screen id from the engine-wide counter, kept while the slot
// exists; slots at or above the count are empty. screensBuild brings the slots in line
// with the count and split after a launch or a change; screensDestroy empties them all.
#include <cstdint>
#include <string>

#include "script/element.h"
#include "script/registry_ref.h"

struct lua_State;

namespace qm {

class PropertyPath;
struct CameraInstance;
struct ElementType;
struct ViewportRectangle;

constexpr int32_t kMaxScreens = 4;

// The SCREENS settings of a game (the screen set in its definition form).
struct ScreenSettings {
    struct Entry {
        std::string tracks;     // player or instance the screen's camera follows, "" for none
        std::string camera;     // CAMERA object of the screen's camera, "" for the default
        std::string tracksSite; // report context of the TRACKS line
        std::string cameraSite; // report context of the CAMERA line
    };
    int32_t count = INT32_MIN;  // 1 to 4; unset until given
    uint32_t split = 0;         // HORIZONTAL or VERTICAL; 0 until given
    Entry entries[kMaxScreens]; // SCREEN1 to SCREEN4
    std::string gameSite;       // report context of the GAME's header: where DEFAULT_CAMERA is
                                // wanted when no line names a camera
};

struct ScreenSlot {
    int32_t id = -1;                       // screen id, -1 for an empty slot
    CameraInstance* camera = nullptr;      // owned
    RegistryRef cameraRef;                 // its camera's handle; empty for an empty slot
    ViewportRectangle* viewport = nullptr; // from the viewport pool
};

struct ScreenSet {
    int32_t count = 1;   // screens in use, 1 to 4
    uint32_t split = 12; // HORIZONTAL (3) or VERTICAL (12)
    ScreenSlot slots[kMaxScreens];
    CachedElement handle; // the cached "screens" element
};

// One line of a SCREENS block, its key at depth: COUNT (1 to 4, else "Invalid game screen
// count"), SPLIT (HORIZONTAL or VERTICAL, else "Invalid game screen split direction"), or
// SCREEN1 to SCREEN4 with TRACKS and CAMERA lines below. At run time (the script writes
// of count and split, read into fresh settings) SCREENn is an unknown key.
void screensRead(ScreenSettings& settings, PropertyPath& path, uint32_t depth, bool runTime);
// The count and split a game starts with: the settings', else one screen per highest
// SCREENn entry that names something (1 when none does), split VERTICAL.
void screensFromSettings(ScreenSet& screens, const ScreenSettings& settings);
// Creates, lays out and releases slots; settings name the cameras of new slots (null:
// DEFAULT_CAMERA) and what they track: a player of the game's player table (playerTable,
// empty while the game has none), else the first instance of that name. A missing camera object is
// the fatal "Camera %s not found", a missing target "Failed to find %s as player or instance in the
// game world".
void screensBuild(ScreenSet& screens, const ScreenSettings* settings,
                  const RegistryRef& playerTable);
void screensDestroy(ScreenSet& screens);

void pushScreens(lua_State* L, ScreenSet& screens);
// The element goes stale (the game closed).
void staleScreens(lua_State* L, ScreenSet& screens);

extern const ElementType kScreensType;

} // namespace qm
