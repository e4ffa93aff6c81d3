#pragma once
// INSTANCE groups of games, cameras and menus in definition files.
//
// None of them takes properties (any property is fatal without message). A GAME instance
// is a launch request without a game definition, which the launch refuses: it always ends
// in the launch's fatal report. CAMERA and MENU instances name their object by the group's
// name; the camera is created and released at once, the menu only looked up, since nothing
// keeps either (a missing object is fatal without message).
#include "defs/object_handlers.h"

namespace qm {

extern const ObjectHandlers kGameInstanceGroupHandlers;
extern const ObjectHandlers kCameraInstanceGroupHandlers;
extern const ObjectHandlers kMenuInstanceGroupHandlers;

} // namespace qm
