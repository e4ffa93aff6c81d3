#pragma once
// Lua definition files and CreateElement.
//
// A Lua definition file declares its groups by calling CreateElement(name, types, table).
// While such a file runs, the registry keys "0010" and "0011" hold light references to its
// name and resolved path, and every call appends a GroupRecord to the accumulator, which
// becomes the file's output when the chunk has returned. Outside a file load (a script at
// run time) CreateElement makes the object at once and registers an OBJECT in the game
// set while a game runs, else in the global set.
//
// The property table becomes a DefinitionTree with the same shapes a text file gives:
// string keys with string or function values are KEY: VALUE lines, subtables are blocks,
// array entries are bare items. Functions are handed over to "0020" and written as the
// decimal text of their reference. Numbers and booleans are not values. Pairs come in the
// table's traversal order, except the group type's leading key (an actor instance's
// INSTANCE_OF), which comes first.
//
// One load at a time: the accumulator and the two keys are process-wide. A fatal report
// that unwinds (a test's terminator) leaves neither behind.
#include <lua.hpp>

#include <cstdint>

#include "defs/records.h"

namespace qm {

// Runs the Lua file at path (name is what messages call it) and collects its groups.
void readLuaDefinitions(const char* path, const char* name, RecordArray<GroupRecord>& output);

// The Lua global CreateElement (name, types, properties).
int createElement(lua_State* L);
// Registers CreateElement as a global (a registrar of the Lua set-up's script globals).
void registerCreateElement(lua_State* L);

// Converts the table at index into tree, every node carrying line. A recoverable error is
// raised again to the caller with its message ("Empty property table", "Expected string or
// number key, received %s", "Expected table, string or function value, received %s",
// "Expected string or function value, received %s"). With a leading key, that top-level
// pair is converted first and the others follow in traversal order.
void tableToDefinitionTree(lua_State* L, int index, DefinitionTree& tree, int32_t line,
                           const char* leadingKey = nullptr);

// Forgets an interrupted load: empties the accumulator and clears "0010" and "0011".
void resetDefinitionLoading();

} // namespace qm
