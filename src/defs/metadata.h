#pragma once
// METADATA blocks: every object type stores the entries below its METADATA key in a Lua
// table of its own, built by the metadata conversion of the script side.
//
// The table is held by a reference in the object's record: empty until the first METADATA
// entry creates it, released with the record (after the state is gone that only forgets
// it). Reading metadata needs the Lua state; a record's "metadata" pushes nil while empty.
#include <cstdint>

#include "script/registry_ref.h"

namespace qm {

class PropertyPath;

// Inserts the entries after the METADATA key at depth into the table of slot.
void readMetadata(RegistryRef& slot, PropertyPath& path, uint32_t depth);

} // namespace qm
