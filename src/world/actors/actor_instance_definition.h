#pragma once
// Actor instances: placements of an ACTOR object in a map of the running game's world.
//
// An actor instance group must name its ACTOR object first (INSTANCE_OF); binding to it
// sizes the per-instance state from the object (one held byte per action, one sequence
// progress per control). Motion is kept in 1/60 pixel: a POSITION
// of (3,4) is stored as (180,240). IN_MAP places the instance into a map of the running
// game's world, which then owns it; a group whose instance was never placed releases it
// with its record.
//
// Scripts see actor instances as light userdata pointing at the record, whose first field
// tells them apart from anything else.
#include <cstdint>
#include <string>
#include <vector>

#include "defs/object_handlers.h"
#include "defs/object_types.h"
#include "defs/scalars.h"
#include "script/registry_ref.h"
#include "world/actors/action_slots.h"

namespace qm {

struct ActorObject;
struct CameraInstance;
struct Player;

// How far a control's button sequence has been matched.
struct SequenceProgress {
    int32_t matched = 0;    // steps matched
    uint32_t lastFrame = 0; // engine frame of the last matched step
};

struct ActorInstance {
    ActorInstance() = default;
    ActorInstance(const ActorInstance&) = delete;
    ActorInstance& operator=(const ActorInstance&) = delete;

    uint32_t typeTag = CONCRETE_ACTOR;       // always ACTOR: what a light userdata points at
    std::string name;                        // the group's name
    IntPair pixel;                           // position / 60, truncated toward zero
    uint32_t facing = 0;                     // DIRECTION; RIGHT when not given
    const char* currentMap = nullptr;        // the map's own name, null while in none
    IntPair position;                        // 1/60 pixel
    IntPair velocity;                        // 1/60 pixel per update
    IntPair acceleration;                    // 1/60 pixel per update per update
    uint32_t stateFlags = 0;                 // the bits conditions test (body.h, hits.h)
    RegistryRef tableReference;              // the instance's Lua table, once placed
    ActorObject* parent = nullptr;           // INSTANCE_OF
    ActionStack actions;                     // running actions, slot 0 the newest
    ActionIntent intent;                     // what the controls ask for; one held byte per action
    std::vector<SequenceProgress> progress;  // one per control of the parent
    std::string mapName;                     // IN_MAP, "" until given
    bool placed = false;                     // the map owns the record
    std::vector<Player*> controllers;        // players controlling it, in joining order
    Player* controllingPlayer = nullptr;     // the one that joined last, or null
    std::vector<CameraInstance*> cameras;    // cameras attached to it
    std::vector<const ActorInstance*> hitBy; // whose hit boxes its hurt boxes overlapped last
    RegistryRef metadata;                    // the METADATA table, empty while none
};

// The INSTANCE ACTOR entry of the handler table.
extern const ObjectHandlers kActorInstanceHandlers;

} // namespace qm
