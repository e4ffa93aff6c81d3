#pragma once
// The definition side of the EngineState: the object registry, the records of the Lua
// definition file being run, the shared buffer of element-type names, and the placement of
// actor instances, which the game world provides.
#include "defs/records.h"
#include "defs/registry.h"

namespace qm {

struct ActorInstance;
struct ObjectHandlers;

// Puts an instance whose IN_MAP was just read into that map of the running game's world.
using ActorPlacement = void (*)(ActorInstance& instance, const char* mapName);

struct DefinitionState {
    ObjectRegistry registry;                 // start-up to shutdown
    RecordArray<GroupRecord> luaAccumulator; // CreateElement records of the Lua file running
    char elementTypeName[64] = {};           // ElementTypeName's result
    ActorPlacement placeActor = nullptr;     // set at start-up by the game world
    // Handlers that modules above the definitions register at start-up, by abstract and
    // concrete type (the maps and the instances the game world creates).
    const ObjectHandlers* registeredHandlers[kAbstractTypeCount][kConcreteTypeCount] = {};
};

} // namespace qm
