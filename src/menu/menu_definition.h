#pragma once
// The data of a MENU object: what every instance of the menu is made from.
//
// A menu is full screen, or positioned by POSITION and DIMENSIONS (which must then both be
// given); the bounds are complete once the object is. The camera that draws the menu's
// canvas is named (DEFAULT_CAMERA when not given) and bounded by a rectangle that may be
// partial or infinite. The menu's own keymap (KEYMAP) is created by its first line and
// inherits when the menu is complete. The mints, the canvas, and the mint appearance and
// border of the APPEARANCE block join the record with their readers; until then their keys
// are refused with "Failed to interpret".
#include <cstdint>
#include <string>

#include "defs/color.h"
#include "defs/object_handlers.h"
#include "gfx/viewport.h"

namespace qm {

struct Keymap;
struct ScriptContainer;

enum MenuDisplayType : uint8_t {
    MENU_DISPLAY_UNSET = 0,
    MENU_DISPLAY_FULLSCREEN = 1,
    MENU_DISPLAY_POSITIONED = 2, // placed by POSITION and DIMENSIONS
};

constexpr uint8_t kUnsetFlag = 2; // flags are bytes: 0, 1, or 2 for unset

constexpr const char* kDefaultCameraName = "DEFAULT_CAMERA";

// Releasing a menu releases its scripts, its keymap and its metadata table.
struct MenuDefinition {
    MenuDefinition();
    ~MenuDefinition();
    MenuDefinition(const MenuDefinition&) = delete;
    MenuDefinition& operator=(const MenuDefinition&) = delete;

    ScriptContainer* scripts = nullptr; // INIT, ACTIVE, RETURN, EXIT; owned
    Keymap* keymap = nullptr;           // KEYMAP, anonymous; null without; owned
    uint8_t displayType = MENU_DISPLAY_UNSET;
    uint8_t overlay = kUnsetFlag;           // IS_OVERLAY: stages below keep updating
    uint8_t hidesWhenInactive = kUnsetFlag; // HIDES_WHEN_INACTIVE
    int metadata = -2;                      // registry reference of METADATA, or -2
    Color backgroundColor;                  // APPEARANCE BACKGROUND_COLOR, alpha allowed
    ViewportRectangle bounds;               // no infinity, no omission once complete
    std::string cameraName;                 // CAMERA NAME, "" until given
    ViewportRectangle cameraBounds;         // CAMERA BOUNDS; infinity and omission allowed
};

// The OBJECT MENU entry of the object handler table.
extern const ObjectHandlers kMenuObjectHandlers;

} // namespace qm
