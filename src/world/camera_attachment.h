#pragma once
// What cameras follow: attaching a camera to an actor instance, a player or a menu
// instance, letting go of it, and what a camera reads of its target every frame.
//
// Invariants:
//  - An attached camera is listed by its target (the actor's, the player's or the menu's
//    camera list) and holds a registry reference to the target's handle; an unattached
//    camera (ATTACHED_NONE) is in no list and holds none (-1).
//  - A target that goes away first makes every camera of its list stand on its own where
//    the target was (camerasLoseTarget), so no camera points at a released record.
//
// Detaching comes in three forms: leaving the target's list only (before attaching
// elsewhere), leaving it and taking over the target's position and map (Detach, Move,
// Adjust), and taking them over without leaving (the target drops its whole list itself).
//
// Menus live above the world. A menu instance owns a MenuCameraTarget (its area and its
// camera list) for as long as it lives and attaches cameras to it with cameraAttach;
// the world asks the menus' hook (WorldState::menus) whether a script's value is a menu.
// A menu's position is the top-left of its area: the area is resolved in window pixels,
// so a camera reads it divided by the scale, in the world pixels of every other target.
#include <cstdint>
#include <vector>

#include "defs/scalars.h"

struct lua_State;

namespace qm {

struct ActorInstance;
struct CameraInstance;
struct Player;
struct ViewportRectangle;

// What a camera attached to a menu instance sees of it.
struct MenuCameraTarget {
    const ViewportRectangle* bounds = nullptr; // the menu's area; resolved by the menu
    std::vector<CameraInstance*> cameras;      // cameras attached to the menu
};

enum CameraDetachMode : int {
    DETACH_LEAVE = 1,                                 // leave the target's camera list
    DETACH_RESET = 2,                                 // take over the target's position and map
    DETACH_LEAVE_RESET = DETACH_LEAVE | DETACH_RESET, // both
};

// Attaches the camera to target, a record of the kind (ATTACHED_ACTOR: ActorInstance,
// ATTACHED_PLAYER: Player, ATTACHED_MENU: MenuCameraTarget) whose handle is at index; the
// camera leaves its previous target's list first.
void cameraAttach(lua_State* L, CameraInstance& camera, int32_t kind, void* target, int index);
// Lets go of the target in the given CameraDetachMode; nothing for an unattached camera. L
// is null while the Lua state closes (the reference dies with it).
void cameraDetach(lua_State* L, CameraInstance& camera, int mode);
// The target of every listed camera is going away: each takes over its position and map.
void camerasLoseTarget(lua_State* L, std::vector<CameraInstance*>& cameras);
// A player going inactive hands its cameras to the instance it controls; without one they
// stand at (0, 0) in no map.
void playerReattachCameras(Player& player);

// The target's position in world pixels: an actor's pixel position, that of a player's
// controlled instance ((0, 0) without one), a menu's position, or the camera's own.
IntPair cameraTargetPosition(const CameraInstance& camera);
// The map the camera looks at, or null: its own map, the actor's current map, or that of a
// player's controlled instance; a menu's camera looks at no map of the game.
const char* cameraMap(const CameraInstance& camera);
// The actor whose state and facing the tracker conditions test, or null.
const ActorInstance* cameraSubject(const CameraInstance& camera);

} // namespace qm
