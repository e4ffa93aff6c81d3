#pragma once
// The game world's share of the EngineState: the running game, the actor records scripts
// may hold, the engine-wide screen-id counter and the hooks other modules fill in (the
// actors' update and drawing, and the menus above the world).
//
// At most one game runs: game is null while none does. Every launch takes a new serial, so
// a "game instance" handle made for one game never passes for another. Actor instances are
// handed to scripts as bare pointers; liveActors holds exactly the records that exist, and
// every handler that takes one checks it first.
#include <cstdint>
#include <unordered_set>

struct lua_State;

namespace qm {

struct ActorInstance;
struct GameInstance;
struct MapInstance;
struct MenuCameraTarget;

// What the actions and motion module does with the actors of a map.
struct ActorHooks {
    void (*update)(MapInstance& map, ActorInstance& actor) = nullptr; // controls, actions, motion
    void (*draw)(MapInstance& map, ActorInstance& actor) = nullptr;   // its sprite
};

// What the menus module tells the world about its menu instances.
struct MenuHooks {
    // The camera target of the live "menu instance" element at index, or null for any
    // other value (cameras' Attach).
    MenuCameraTarget* (*cameraTarget)(lua_State* L, int index) = nullptr;
};

struct WorldState {
    GameInstance* game = nullptr;                        // the running game (owned), or null
    uint64_t launchSerial = 0;                           // serial of the latest launch
    std::unordered_set<const ActorInstance*> liveActors; // actor records that exist
    int32_t nextScreenId = 0;                            // screen ids only grow
    ActorHooks actors;                                   // null hooks do nothing
    MenuHooks menus;                                     // null: no value is a menu
    void (*gameClosed)() = nullptr;                      // after each game's tear-down
};

// The game world's part of the engine record.
WorldState& worldState();

} // namespace qm
