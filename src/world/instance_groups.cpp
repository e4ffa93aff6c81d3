/*
 * Handler tables for INSTANCE groups of GAME, CAMERA and MENU kind. All three reject any property,
 * finish with nothing, and keep nothing, because nothingKept nulls object.instance. They differ
 * only in the create step: a camera is made from the group's name and released at once, a menu is
 * looked up by name and type, and a game launch is refused. A null name is used as the empty
 * string.
 */
#include "world/instance_groups.h"

#include "core/error.h"
#include "defs/registry.h"
#include "script/lua_state.h"
#include "world/cameras/camera_attachment.h"
#include "world/cameras/camera_instance.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "4B6E1F8C93A0D57";

void refuseProperty(GameObject&, PropertyPath&, uint32_t) {
    FATAL_BARE();
}

void nothingToComplete(GameObject&) {}

void nothingKept(GameObject& object) {
    object.instance = nullptr;
}

// A launch needs a game definition; an INSTANCE GAME group has none.
void launchGameGroup(GameObject&, const char*) {
    FATAL_BARE();
}

void makeCameraGroup(GameObject& object, const char*) {
    CameraInstance* camera = cameraFromObject(object.name ? object.name : "");
    if (!camera) FATAL_BARE();
    // Nothing keeps the camera, so it is released as soon as its creation has succeeded.
    cameraInstanceDestroy(luaState(), camera);
}

void findMenuGroup(GameObject& object, const char*) {
    ObjectQuery query;
    query.name = object.name ? object.name : "";
    query.concreteType = CONCRETE_MENU;
    if (!findObject(query)) FATAL_BARE();
}

} // namespace

const ObjectHandlers kGameInstanceGroupHandlers{launchGameGroup, refuseProperty, nothingToComplete,
                                                nothingKept, nullptr};
const ObjectHandlers kCameraInstanceGroupHandlers{makeCameraGroup, refuseProperty,
                                                  nothingToComplete, nothingKept, nullptr};
const ObjectHandlers kMenuInstanceGroupHandlers{findMenuGroup, refuseProperty, nothingToComplete,
                                                nothingKept, nullptr};

} // namespace qm
