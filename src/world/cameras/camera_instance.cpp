/*
 * Makes camera instances from CAMERA definitions and gives existing instances a new definition.
 * Both paths refuse a definition that is not a point tracker with points, then reset all tracking
 * state. Attachment and own position are not touched.
 */
#include "world/cameras/camera_instance.h"

#include <lua.hpp>

#include "core/error.h"
#include "defs/registry.h"
#include "gfx/window.h"
#include "script/element.h"
#include "world/cameras/camera_definition.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "0B7F4E93A25C6D1";

// Region tracking is not provided: a camera must track points.
void requirePointTracker(const CameraDefinition& definition) {
    if (!cameraTracksPoints(definition)) FATAL_BARE();
}

// Copies the tracker positions in definition order. A cleared windowStamp makes the next
// cameraUpdate resolve the copied points for the current window. With the tracker and points
// unset, the first update chooses a tracker and jumps straight to its goals instead of easing from
// old values.
void restartTracking(CameraInstance& camera) {
    camera.points.clear();
    for (const PointTracker& tracker : camera.definition->trackers)
        camera.points.push_back(tracker.position);
    camera.windowStamp = 0;
    camera.tracker = kLengthUncached;
    camera.pointX = camera.pointY = kLengthUncached;
    for (EaseState& state : camera.easing)
        state = EaseState{};
}

} // namespace

CameraInstance* cameraInstanceCreate(const CameraDefinition& definition) {
    requirePointTracker(definition);
    auto* camera = new CameraInstance;
    camera->definition = &definition;
    restartTracking(*camera);
    return camera;
}

void cameraChangeDefinition(CameraInstance& camera, const CameraDefinition& definition) {
    requirePointTracker(definition);
    camera.definition = &definition;
    restartTracking(camera);
}

CameraInstance* cameraFromObject(const char* name) {
    ObjectQuery query;
    query.name = name;
    query.concreteType = CONCRETE_CAMERA;
    // When no CAMERA object has that name, no camera is made.
    if (!findObject(query)) return nullptr;
    return cameraInstanceCreate(*static_cast<const CameraDefinition*>(query.definition));
}

} // namespace qm
