#pragma once
// METADATA blocks: every object type stores the entries below its METADATA key in a Lua
// table of its own, built by the metadata conversion of the script side.
//
// The table is held by a registry reference in the object's record: -2 until the first
// METADATA entry creates it, released with the record. Reading metadata needs the Lua
// state; releasing after the state is gone only forgets the reference.
#include <cstdint>

struct lua_State;

namespace qm {

class PropertyPath;

constexpr int kNoMetadata = -2;

// Inserts the entries after the METADATA key at depth into the table of slot.
void readMetadata(int& slot, PropertyPath& path, uint32_t depth);
// Drops the table's reference; slot becomes -2.
void releaseMetadata(int& slot);
// Pushes the table, or nil when there is none.
void pushMetadata(lua_State* L, int slot);

} // namespace qm
