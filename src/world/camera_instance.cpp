/*
 * Creates, updates and destroys cameras that track points. Each update refreshes the points when
 * the window generation has changed, then picks the first tracker whose condition holds for the
 * followed actor. It eases the chosen point, and then the view, toward the target position times
 * the scale minus the point. Finally it publishes the view in the graphics state and pushes the
 * camera. cameraEnd must close that camera before another cameraUpdate, which is fatal while any
 * camera is active. Changing the definition restarts all tracking state.
 */
#include "world/camera_instance.h"

#include <lua.hpp>

#include "core/error.h"
#include "defs/registry.h"
#include "gfx/screen.h"
#include "gfx/window.h"
#include "script/element.h"
#include "world/actor_instance_definition.h"
#include "world/camera_attachment.h"
#include "world/camera_definition.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "0B7F4E93A25C6D1";

// Region tracking is not provided: a camera must track points.
void requirePointTracker(const CameraDefinition& definition) {
    // Both a non-point type and an empty tracker list are fatal, because cameraUpdate indexes
    // points by the chosen tracker.
    if (definition.type != CAMERA_POINT_TRACKING || definition.trackers.empty()) FATAL_BARE();
}

void restartTracking(CameraInstance& camera) {
    camera.points.clear();
    // There is one point per tracker, at the same index, copied from the definition.
    for (const PointTracker& tracker : camera.definition->trackers)
        camera.points.push_back(tracker.position);
    camera.windowStamp = 0;
    // kLengthUncached means no tracker has been chosen and nothing has been eased yet, so the
    // first update jumps straight to its goals.
    camera.tracker = kLengthUncached;
    camera.pointX = camera.pointY = kLengthUncached;
    for (EaseState& state : camera.easing)
        state = EaseState{};
}

void convertPoints(CameraInstance& camera) {
    uint32_t generation = graphicsState().generation;
    // Points already converted for this window generation are left as they are.
    if (camera.windowStamp == generation + 1) return;
    for (ViewportPosition& point : camera.points) {
        // A stamp of 0 forces refreshPosition to recompute the point.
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
    // The fallback to tracker 0 applies only before any choice; after that the previous tracker is
    // kept.
    if (camera.tracker == kLengthUncached) camera.tracker = 0;
}

// Positions wrap like the rest of the engine's 32-bit pixel arithmetic.
int32_t goal(int32_t position, int32_t scale, int32_t point) {
    // Example: a target at 100 world pixels with scale 2 is at 200 window pixels, and minus a
    // point of 80 that gives 120. The arithmetic wraps through unsigned.
    return static_cast<int32_t>(static_cast<uint32_t>(position) * static_cast<uint32_t>(scale) -
                                static_cast<uint32_t>(point));
}

int32_t easeToward(const Easer& easer, EaseState& state, int32_t current, int32_t goal) {
    // An uncached current value jumps straight to the goal with no easing.
    return current == kLengthUncached ? goal : easeValue(easer, state, current, goal);
}

} // namespace

CameraInstance* cameraInstanceCreate(const CameraDefinition& definition) {
    requirePointTracker(definition);
    auto* camera = new CameraInstance;
    camera->definition = &definition;
    restartTracking(*camera);
    return camera;
}

void cameraInstanceDestroy(lua_State* L, CameraInstance* camera) {
    if (!camera) return;
    // Destroying the camera that is currently drawing is fatal.
    if (graphicsState().camera.camera == camera) FATAL_BARE();
    // The camera leaves its target's list so the target holds no pointer to the deleted camera.
    cameraDetach(L, *camera, DETACH_LEAVE);
    if (camera->handle != -2) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, camera->handle);
        static_cast<ElementUserdata*>(lua_touserdata(L, -1))->stale = true;
        lua_pop(L, 1);
        luaL_unref(L, LUA_REGISTRYINDEX, camera->handle);
    }
    delete camera;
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
    // An unknown name gives null, and no camera is created.
    if (!findObject(query)) return nullptr;
    return cameraInstanceCreate(*static_cast<const CameraDefinition*>(query.definition));
}

void cameraUpdate(CameraInstance& camera) {
    GraphicsState& g = graphicsState();
    // Any active camera must be closed by cameraEnd first.
    if (g.camera.camera) FATAL_BARE();
    const CameraDefinition& definition = *camera.definition;
    requirePointTracker(definition);
    convertPoints(camera);
    chooseTracker(camera);
    const ViewportPosition& point = camera.points[static_cast<size_t>(camera.tracker)];
    // The point eases with definitionEasing and the view with positionEasing, each with its own
    // EaseState per axis.
    camera.pointX = easeToward(definition.definitionEasing, camera.easing[EASE_POINT_X],
                               camera.pointX, point.x.absolute);
    camera.pointY = easeToward(definition.definitionEasing, camera.easing[EASE_POINT_Y],
                               camera.pointY, point.y.absolute);
    // The target position is in world pixels and is read after the point has been eased.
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
    // Only the camera that is currently active may be ended.
    if (g.camera.camera != &camera) FATAL_BARE();
    g.camera = CameraDrawState{};
    popCamera();
}

} // namespace qm
