#pragma once
// The definition side of the EngineState: the object registry, the records of the Lua
// definition file being run, the object handlers registered at start-up, and the shared
// buffer of element-type names.
#include "defs/object_types.h"
#include "defs/records.h"
#include "defs/registry.h"

namespace qm {

struct ObjectHandlers;

struct DefinitionState {
    ObjectRegistry registry;                 // start-up to shutdown
    RecordArray<GroupRecord> luaAccumulator; // CreateElement records of the Lua file running
    // By abstract, then concrete type; null where the combination is not allowed.
    const ObjectHandlers* handlers[kAbstractTypeCount][kConcreteTypeCount]{};
    char elementTypeName[64] = {}; // elementTypeName's result
};

// The definition part of the engine record.
DefinitionState& definitionState();

} // namespace qm
