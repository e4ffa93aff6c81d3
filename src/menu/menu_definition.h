#pragma once
// The data of a MENU object: what every instance of the menu is made from.
//
// This is the menu record as far as stages need it: its scripts, its display type and its
// flags. The appearance, the mints, the canvas, the keymap and the bounds join it as their
// readers arrive; every key without a reader is refused with "Failed to interpret".
#include <cstdint>

#include "defs/object_handlers.h"

namespace qm {

struct ScriptContainer;

enum MenuDisplayType : uint8_t {
    MENU_DISPLAY_UNSET = 0,
    MENU_DISPLAY_FULLSCREEN = 1,
    MENU_DISPLAY_POSITIONED = 2, // placed by POSITION and DIMENSIONS
};

constexpr uint8_t kUnsetFlag = 2; // flags are bytes: 0, 1, or 2 for unset

struct MenuDefinition {
    ScriptContainer* scripts = nullptr;      // INIT, ACTIVE, RETURN, EXIT; owned
    uint8_t displayType = MENU_DISPLAY_UNSET;
    uint8_t overlay = kUnsetFlag;            // IS_OVERLAY: stages below keep updating
    uint8_t hidesWhenInactive = kUnsetFlag;  // HIDES_WHEN_INACTIVE
    int metadata = -2;                       // registry reference of METADATA, or -2
};

// The OBJECT MENU entry of the object handler table.
extern const ObjectHandlers kMenuObjectHandlers;

} // namespace qm
