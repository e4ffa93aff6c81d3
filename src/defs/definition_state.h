#pragma once
// The definition side of the EngineState: the object registry, the records of the Lua
// definition file being run, and the shared buffer of element-type names.
#include "defs/records.h"
#include "defs/registry.h"

namespace qm {

struct DefinitionState {
    ObjectRegistry registry;                 // start-up to shutdown
    RecordArray<GroupRecord> luaAccumulator; // CreateElement records of the Lua file running
    char elementTypeName[64] = {};           // elementTypeName's result
};

} // namespace qm
