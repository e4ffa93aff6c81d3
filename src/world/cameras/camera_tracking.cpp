#include "world/cameras/camera_tracking.h"

#include "core/error.h"
#include "gfx/screen.h"
#include "gfx/window.h"
#include "world/actors/actor_instance_definition.h"
#include "world/cameras/camera_attachment.h"
#include "world/cameras/camera_definition.h"
#include "world/cameras/camera_instance.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "7C2D5E0A9B41F63";

void convertPoints(CameraInstance& camera) {
    uint32_t generation = graphicsState().generation;
    if (camera.windowStamp == generation + 1) return;
    for (ViewportPosition& point : camera.points) {
        point.stamp = 0;
        refreshPosition(point, true);
    }
    // Stored off by one so that the generation 0 of a fresh window is not "converted".
    camera.windowStamp = generation + 1;
}

// A point without a condition holds for any actor.
bool trackerHolds(const PointTracker& tracker, const ActorInstance& subject) {
    if (tracker.condition.kind == CONDITION_UNSET) return true;
    return evaluateCondition(tracker.condition, subject.stateFlags, subject.facing);
}

// Conditions test the state and facing of the followed actor. Without one (a camera on its
// own, one following a menu or a player controlling nothing) no condition holds; then, as
// when none holds, the camera keeps its point (the first until one is chosen).
void chooseTracker(CameraInstance& camera) {
    if (const ActorInstance* subject = cameraSubject(camera)) {
        const std::vector<PointTracker>& trackers = camera.definition->trackers;
        for (size_t i = 0; i < trackers.size(); ++i) {
            if (trackerHolds(trackers[i], *subject)) {
                camera.tracker = static_cast<int32_t>(i);
                return;
            }
        }
    }
    if (camera.tracker == kLengthUncached) camera.tracker = 0;
}

// Positions wrap like the rest of the engine's 32-bit pixel arithmetic.
int32_t goal(int32_t position, int32_t scale, int32_t point) {
    return static_cast<int32_t>(static_cast<uint32_t>(position) * static_cast<uint32_t>(scale) -
                                static_cast<uint32_t>(point));
}

int32_t easeToward(const Easer& easer, EaseState& state, int32_t current, int32_t goal) {
    return current == kLengthUncached ? goal : easeValue(easer, state, current, goal);
}

} // namespace

void cameraUpdate(CameraInstance& camera) {
    GraphicsState& g = graphicsState();
    if (g.camera.camera) FATAL_BARE();
    const CameraDefinition& definition = *camera.definition;
    if (!cameraTracksPoints(definition)) FATAL_BARE();
    convertPoints(camera);
    chooseTracker(camera);
    const ViewportPosition& point = camera.points[static_cast<size_t>(camera.tracker)];
    camera.pointX = easeToward(definition.definitionEasing, camera.easing[EASE_POINT_X],
                               camera.pointX, point.x.absolute);
    camera.pointY = easeToward(definition.definitionEasing, camera.easing[EASE_POINT_Y],
                               camera.pointY, point.y.absolute);
    IntPair target = cameraTargetPosition(camera);
    camera.viewX = easeToward(definition.positionEasing, camera.easing[EASE_VIEW_X], camera.viewX,
                              goal(target.x, g.scale, camera.pointX));
    camera.viewY = easeToward(definition.positionEasing, camera.easing[EASE_VIEW_Y], camera.viewY,
                              goal(target.y, g.scale, camera.pointY));
    g.camera = CameraDrawState{camera.viewX, camera.viewY, definition.resolution, &camera};
    pushCamera();
}

void cameraEnd(CameraInstance& camera) {
    GraphicsState& g = graphicsState();
    if (g.camera.camera != &camera) FATAL_BARE();
    g.camera = CameraDrawState{};
    popCamera();
}

} // namespace qm
