#pragma once
// The definition side of the EngineState: the object registry, the records of the Lua
// definition file being run, the object handlers registered at start-up, and the shared
// buffer of element-type names.
#include <string>
#include <unordered_map>
#include <vector>

#include "defs/object_types.h"
#include "defs/property_site.h"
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
    PropertySite site;             // the property being interpreted (property_site.h)
    // Where each object read from a file was defined ("FILE,LINE" of its header), by its
    // name's tracked pointer, which stays with the object wherever its record is copied.
    std::unordered_map<const char*, std::string> objectPlaces;
    bool warnDuplicates = false;                // a content check: queue the warnings below
    std::vector<std::string> duplicateWarnings; // registered names met again, not yet shown
};

// The definition part of the engine record.
DefinitionState& definitionState();

} // namespace qm
