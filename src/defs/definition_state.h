#pragma once
// The definition side of the EngineState: the object registry, the records of the Lua
// definition file being run, the shared buffer of element-type names, and the placement of
// actor instances, which the game world provides.
#include "defs/records.h"
#include "defs/registry.h"

namespace qm {

struct ActorInstance;
struct Dictionary;
struct ObjectHandlers;

// Puts an instance whose IN_MAP was just read into that map of the running game's world.
using ActorPlacement = void (*)(ActorInstance& instance, const char* mapName);

// Reads one line of the PLAYERS entry name of a GAME (its key at depth) into the entry of
// players, creating the entry on first use.
using PlayerEntryReader = void (*)(Dictionary& players, const char* name, PropertyPath& path,
                                   uint32_t depth);

struct DefinitionState {
    ObjectRegistry registry;                 // start-up to shutdown
    RecordArray<GroupRecord> luaAccumulator; // CreateElement records of the Lua file running
    char elementTypeName[64] = {};           // ElementTypeName's result
    ActorPlacement placeActor = nullptr;     // set at start-up by the game world
    PlayerEntryReader readPlayerEntry = nullptr; // likewise; PLAYERS is refused without it
    // Handlers that modules above the definitions register at start-up, by abstract and
    // concrete type (the maps and the instances the game world creates).
    const ObjectHandlers* registeredHandlers[kAbstractTypeCount][kConcreteTypeCount] = {};
};

} // namespace qm
