/*
 * Dispatches camera operations on an attached target through a per-kind table of handlers for the
 * camera list, the subject, the position and the map. Attaching adds the camera to the target's
 * list and holds a registry reference taken from the value at the given stack index. Detaching can
 * leave the list, copy the target's position and map into the camera's own fields, or both, and
 * then drops the reference. Queries on an unattached camera answer from those own fields.
 */
#include "world/cameras/camera_attachment.h"

#include <lua.hpp>

#include <algorithm>

#include "core/error.h"
#include "gfx/viewport.h"
#include "gfx/window.h"
#include "script/element.h"
#include "world/actors/actor_instance_definition.h"
#include "world/cameras/camera_instance.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "A61E3C07F94B2D8";

// What a camera reads of its target, one record per attachment kind.
struct AttachmentHandlers {
    std::vector<CameraInstance*>& (*cameras)(void* target); // the target's camera list
    const ActorInstance* (*subject)(const void* target);    // whose state conditions test
    IntPair (*position)(const void* target);                // world pixels
    const char* (*map)(const void* target);                 // the map it is in, or null
};

const ActorInstance* actorOf(const void* target) {
    return static_cast<const ActorInstance*>(target);
}

const ActorInstance* followedInstance(const void* target) {
    // followed is read through at each call, so the camera follows whichever instance the player
    // controls at that moment.
    return *static_cast<const CameraTarget*>(target)->followed;
}

IntPair actorPosition(const ActorInstance* instance) {
    return instance ? instance->pixel : IntPair{0, 0};
}

const char* actorMap(const ActorInstance* instance) {
    return instance ? instance->currentMap : nullptr;
}

// A menu edge in world pixels; one the menu has not resolved yet counts as 0.
int32_t menuEdge(const ViewportLength& length) {
    // The division truncates. Example: an edge at 250 window pixels with scale 2 gives 125 world
    // pixels.
    return length.absolute == kLengthUncached ? 0 : length.absolute / graphicsState().scale;
}

const AttachmentHandlers kActorTarget{
    [](void* target) -> std::vector<CameraInstance*>& {
        return static_cast<ActorInstance*>(target)->cameras;
    },
    actorOf,
    [](const void* target) { return actorPosition(actorOf(target)); },
    [](const void* target) { return actorMap(actorOf(target)); },
};

std::vector<CameraInstance*>& targetCameras(void* target) {
    return static_cast<CameraTarget*>(target)->cameras;
}

// A player is followed through the instance it controls at the moment.
const AttachmentHandlers kPlayerTarget{
    targetCameras,
    followedInstance,
    [](const void* target) { return actorPosition(followedInstance(target)); },
    [](const void* target) { return actorMap(followedInstance(target)); },
};

// A menu stands in no map of the game and has no state for conditions to test.
const AttachmentHandlers kMenuTarget{
    targetCameras,
    [](const void*) -> const ActorInstance* { return nullptr; },
    [](const void* target) {
        const ViewportRectangle* bounds = static_cast<const CameraTarget*>(target)->bounds;
        // A menu with no area yet stands at (0, 0).
        if (!bounds) return IntPair{0, 0};
        return IntPair{menuEdge(bounds->x1), menuEdge(bounds->y1)};
    },
    [](const void*) -> const char* { return nullptr; },
};

// Indexed by CameraAttachment; an unattached camera has no handlers.
const AttachmentHandlers* const kAttachmentHandlers[] = {nullptr, &kActorTarget, &kPlayerTarget,
                                                         &kMenuTarget};

const AttachmentHandlers& handlersOf(const CameraInstance& camera) {
    // An attachment kind out of range, or a null target, is fatal.
    if (camera.attachment <= ATTACHED_NONE || camera.attachment > ATTACHED_MENU || !camera.target)
        FATAL_BARE();
    return *kAttachmentHandlers[camera.attachment];
}

void takeOverTarget(CameraInstance& camera, const AttachmentHandlers& handlers) {
    IntPair position = handlers.position(camera.target);
    camera.ownX = position.x;
    camera.ownY = position.y;
    const char* map = handlers.map(camera.target);
    // The map name is copied into the camera, so it outlives the target.
    camera.ownMap = map ? std::optional<std::string>(map) : std::nullopt;
}

} // namespace

void cameraAttach(lua_State* L, CameraInstance& camera, int32_t kind, void* target, int index) {
    if (kind <= ATTACHED_NONE || kind > ATTACHED_MENU || !target) FATAL_BARE();
    // The value at index is pushed before detaching, so the reference taken last is to this
    // target's handle. The earlier detach leaves the old list only and keeps no position from the
    // old target.
    lua_pushvalue(L, index);
    cameraDetach(L, camera, DETACH_LEAVE);
    camera.attachment = kind;
    camera.target = target;
    // The camera is pushed onto the new target's list.
    kAttachmentHandlers[kind]->cameras(target).push_back(&camera);
    camera.attachmentRef = takeRef(L);
}

void cameraDetach(lua_State*, CameraInstance& camera, int mode) {
    if (camera.attachment == ATTACHED_NONE) return;
    const AttachmentHandlers& handlers = handlersOf(camera);
    // The takeover happens before the camera leaves the list and before target is cleared, because
    // it reads the target.
    if (mode & DETACH_RESET) takeOverTarget(camera, handlers);
    // std::erase removes every entry of this camera from the list.
    if (mode & DETACH_LEAVE) std::erase(handlers.cameras(camera.target), &camera);
    camera.attachmentRef.reset();
    camera.attachment = ATTACHED_NONE;
    camera.target = nullptr;
}

void camerasLoseTarget(lua_State* L, std::vector<CameraInstance*>& cameras) {
    // Only RESET is used, so the list being looped over is not changed; it is cleared once the
    // loop ends.
    for (CameraInstance* camera : cameras)
        cameraDetach(L, *camera, DETACH_RESET);
    cameras.clear();
}

void cameraInstanceDestroy(lua_State* L, CameraInstance* camera) {
    if (!camera) return;
    // Destroying the camera that is currently drawing is fatal.
    if (graphicsState().camera.camera == camera) FATAL_BARE();
    cameraDetach(L, *camera, DETACH_LEAVE);
    // The camera's element is marked stale before the camera is deleted.
    staleCachedElement(L, camera->handle);
    delete camera;
}

IntPair cameraTargetPosition(const CameraInstance& camera) {
    // An unattached camera answers from its own fields.
    if (camera.attachment == ATTACHED_NONE) return IntPair{camera.ownX, camera.ownY};
    return handlersOf(camera).position(camera.target);
}

const ActorInstance* cameraSubject(const CameraInstance& camera) {
    if (camera.attachment == ATTACHED_NONE) return nullptr;
    return handlersOf(camera).subject(camera.target);
}

const char* cameraMap(const CameraInstance& camera) {
    // An unattached camera with no map of its own gives null.
    if (camera.attachment == ATTACHED_NONE) return camera.ownMap ? camera.ownMap->c_str() : nullptr;
    return handlersOf(camera).map(camera.target);
}

} // namespace qm
