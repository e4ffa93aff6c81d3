#pragma once
// What cameras follow: attaching a camera to an actor instance, a player or a menu
// instance, letting go of it, and what a camera reads of its target every frame.
//
// Invariants:
//  - An attached camera is listed by its target (the actor's camera list, or that of the
//    player's or menu's CameraTarget) and holds a registry reference to the target's
//    handle; an unattached camera (ATTACHED_NONE) is in no list and holds none (-1).
//  - A target that goes away first makes every camera of its list stand on its own where
//    the target was (camerasLoseTarget), so no camera points at a released record.
//
// Detaching comes in three forms: leaving the target's list only (before attaching
// elsewhere), leaving it and taking over the target's position and map (Detach, Move,
// Adjust), and taking them over without leaving (the target drops its whole list itself).
//
// Players and menus live above the cameras. Each owns a CameraTarget for as long as it
// lives and cameras attach to that record, never to the player or the menu itself; which
// script values are players or menus the cameras learn through their hooks
// (camera_hooks.h). A player is followed through the actor it controls at the moment. A
// menu's position is the top-left of its area: the area is resolved in window pixels, so
// a camera reads it divided by the scale, in the world pixels of every other target.
#include <cstdint>
#include <vector>

#include "defs/scalars.h"

struct lua_State;

namespace qm {

struct ActorInstance;
struct CameraInstance;
struct ViewportRectangle;

// What a camera attached to a player or a menu instance sees of it.
struct CameraTarget {
    std::vector<CameraInstance*> cameras;      // cameras attached to it
    ActorInstance* const* followed = nullptr;  // a player's: its controlled instance's field
    const ViewportRectangle* bounds = nullptr; // a menu's: its area, resolved by the menu
};

enum CameraDetachMode : int {
    DETACH_LEAVE = 1,                                 // leave the target's camera list
    DETACH_RESET = 2,                                 // take over the target's position and map
    DETACH_LEAVE_RESET = DETACH_LEAVE | DETACH_RESET, // both
};

// Attaches the camera to target, a record of the kind (ATTACHED_ACTOR: ActorInstance,
// ATTACHED_PLAYER and ATTACHED_MENU: CameraTarget) whose handle is at index; the camera
// leaves its previous target's list first.
void cameraAttach(lua_State* L, CameraInstance& camera, int32_t kind, void* target, int index);
// Lets go of the target in the given CameraDetachMode; nothing for an unattached camera. L
// is null while the Lua state closes (the reference dies with it).
void cameraDetach(lua_State* L, CameraInstance& camera, int mode);
// The target of every listed camera is going away: each takes over its position and map.
void camerasLoseTarget(lua_State* L, std::vector<CameraInstance*>& cameras);
// Leaves the target's list, makes the element stale and frees the camera.
void cameraInstanceDestroy(lua_State* L, CameraInstance* camera);

// The target's position in world pixels: an actor's pixel position, that of a player's
// controlled instance ((0, 0) without one), a menu's position, or the camera's own.
IntPair cameraTargetPosition(const CameraInstance& camera);
// The map the camera looks at, or null: its own map, the actor's current map, or that of a
// player's controlled instance; a menu's camera looks at no map of the game.
const char* cameraMap(const CameraInstance& camera);
// The actor whose state and facing the tracker conditions test, or null.
const ActorInstance* cameraSubject(const CameraInstance& camera);

} // namespace qm
