#pragma once
// Camera instances: where a screen, a map stage or a menu looks from.
//
// A camera made from a CAMERA object either follows a target (an actor instance, a player
// or a menu instance; camera_attachment.h) or stands at a position of its own in a map of
// its own (attachment kind 0). Each drawn frame cameraUpdate (camera_tracking.h) picks the first
// tracker point whose condition holds for the target's actor (keeping its choice when none does),
// eases the definition point toward it and the view toward the goal (target x scale -
// definition point), publishes the view as the camera drawing state and opens the camera
// frame; cameraEnd closes it. Only one camera is current at a time.
//
// Scripts see a camera through one cached "camera instance" element; releasing the camera
// takes it out of its target's list and makes the element stale.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "defs/easing.h"
#include "gfx/viewport.h"
#include "script/element.h"
#include "script/registry_ref.h"

struct lua_State;

namespace qm {

struct CameraDefinition;
struct ElementType;

enum CameraAttachment : int32_t {
    ATTACHED_NONE = 0,
    ATTACHED_ACTOR = 1,
    ATTACHED_PLAYER = 2,
    ATTACHED_MENU = 3,
};

enum CameraEasing : int {
    EASE_POINT_X = 0,
    EASE_POINT_Y = 1,
    EASE_VIEW_X = 2,
    EASE_VIEW_Y = 3,
};

struct CameraInstance {
    const CameraDefinition* definition = nullptr;
    int32_t viewX = kLengthUncached; // window pixels; unset until the first update
    int32_t viewY = kLengthUncached;
    int32_t attachment = ATTACHED_NONE; // CameraAttachment
    RegistryRef attachmentRef;          // keeps the target's handle alive; empty: none
    void* target = nullptr;             // ActorInstance or CameraTarget
    int32_t ownX = 0;                   // own position in world pixels (kind 0)
    int32_t ownY = 0;
    std::optional<std::string> ownMap; // the map it stands in when unattached
    int32_t tracker = kLengthUncached; // chosen tracker point, unset until chosen
    int32_t pointX = kLengthUncached;  // definition point, window pixels
    int32_t pointY = kLengthUncached;
    EaseState easing[4];                  // by CameraEasing
    uint32_t windowStamp = 0;             // generation the points were converted in
    std::vector<ViewportPosition> points; // the tracker points, resolved per generation
    CachedElement handle;                 // the cached "camera instance" element
};

// A camera of a CAMERA definition that must be a point tracker with points (fatal
// otherwise); unattached at (0, 0) in no map.
CameraInstance* cameraInstanceCreate(const CameraDefinition& definition);
// Takes the definition (a point tracker with points, fatal otherwise) and starts tracking
// afresh; attachment and position stay.
void cameraChangeDefinition(CameraInstance& camera, const CameraDefinition& definition);
// The camera made from the OBJECT CAMERA of that name, or null when there is none.
CameraInstance* cameraFromObject(const char* name);

void pushCameraInstance(lua_State* L, CameraInstance& camera);

extern const ElementType kCameraInstanceType;

} // namespace qm
