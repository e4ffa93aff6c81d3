#pragma once
// The actors' share of the EngineState: the actor records scripts may hold, and the way a
// placed instance reaches a map.
//
// Actor instances are handed to scripts as bare pointers; liveActors holds exactly the
// records that exist, and every handler that takes one checks it first. Placing an
// instance (its IN_MAP) belongs to the running game's world, which lies above the actors
// and fills in place at start-up.
#include <unordered_set>

namespace qm {

struct ActorInstance;

struct ActorState {
    std::unordered_set<const ActorInstance*> liveActors; // actor records that exist
    // Puts the instance into the named map of the running game's world.
    void (*place)(ActorInstance& instance, const char* mapName) = nullptr;
};

// The actors' part of the engine record.
ActorState& actorState();

} // namespace qm
