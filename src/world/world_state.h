#pragma once
// The game world's share of the EngineState: the running game, the engine-wide screen-id
// counter and the hooks the world fills in for maps (the actors' update and drawing).
//
// At most one game runs: game is null while none does. Every launch takes a new serial, so
// a "game instance" handle made for one game never passes for another.
#include <cstdint>

struct lua_State;

namespace qm {

struct ActorInstance;
struct GameInstance;
struct MapInstance;

// What the actions and motion module does with the actors of a map.
struct ActorHooks {
    void (*update)(MapInstance& map, ActorInstance& actor) = nullptr; // controls, actions, motion
    void (*draw)(MapInstance& map, ActorInstance& actor) = nullptr;   // its sprite
};

struct WorldState {
    GameInstance* game = nullptr;   // the running game (owned), or null
    uint64_t launchSerial = 0;      // serial of the latest launch
    int32_t nextScreenId = 0;       // screen ids only grow
    ActorHooks actors;              // null hooks do nothing
    void (*gameClosed)() = nullptr; // after each game's tear-down
};

// The game world's part of the engine record.
WorldState& worldState();

} // namespace qm
