#pragma once
// The game world's share of the EngineState: the running game, the actor records scripts
// may hold, the engine-wide screen-id counter and the hooks other modules fill in.
//
// At most one game runs: game is null while none does. Every launch takes a new serial, so
// a "game instance" handle made for one game never passes for another. Actor instances are
// handed to scripts as bare pointers; liveActors holds exactly the records that exist, and
// every handler that takes one checks it first.
#include <cstdint>
#include <unordered_set>

namespace qm {

struct ActorInstance;
struct GameInstance;
struct MapInstance;
struct Player;

// What the actions and motion module does with the actors of a map.
struct ActorHooks {
    void (*update)(MapInstance& map, ActorInstance& actor) = nullptr; // controls, actions, motion
    void (*draw)(MapInstance& map, ActorInstance& actor) = nullptr;   // its sprite
};

// What the cameras module does when a player goes inactive.
struct PlayerHooks {
    // Cameras attached to the player follow its instance, or stand at (0, 0) in no map.
    void (*reattachCameras)(Player& player) = nullptr;
};

struct WorldState {
    GameInstance* game = nullptr;                        // the running game (owned), or null
    uint64_t launchSerial = 0;                           // serial of the latest launch
    std::unordered_set<const ActorInstance*> liveActors; // actor records that exist
    int32_t nextScreenId = 0;                            // screen ids only grow
    ActorHooks actors;                                   // null hooks do nothing
    PlayerHooks players;                                 // null hooks do nothing
    void (*gameClosed)() = nullptr;                      // after each game's tear-down
};

// The game world's part of the engine record.
WorldState& worldState();

} // namespace qm
