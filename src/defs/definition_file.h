#pragma once
// Definition files: reading one file in the shape the caller asks for, and turning a group
// read as a tree into an object.
//
// A file is either a text definition file (line-oriented groups with indented properties,
// text_reader.h) or, when its extension is exactly "lua", a Lua definition file whose
// CreateElement calls declare its groups (lua_definitions.h). Names are resolved against
// the folder of the game being loaded; messages name the file as the caller gave it.
#include <cstdint>

#include "defs/records.h"

namespace qm {

enum ReadMode : int {
    ReadTypes = 0,   // only the file's type line
    ReadTrees = 1,   // one GroupRecord per group
    ReadObjects = 2, // one GameObject per group, made as the file is read
};

// Where the groups go. ReadTrees fills trees, ReadObjects objects; each array is created
// afresh (capacity 32). Without an array, ReadObjects still makes the objects (instances
// place themselves) but keeps none, and ReadTrees reads and checks the file only.
struct DefinitionOutput {
    RecordArray<GroupRecord>* trees = nullptr;
    RecordArray<GameObject>* objects = nullptr;
};

// Zeroes both types, resolves the name and reads the file. A Lua file gives no types in
// ReadTypes (so it can never be an entry point) and cannot be read in ReadObjects (fatal
// without message).
void loadDefinitionFile(const char* name, ReadMode mode, uint32_t* abstractType,
                        uint32_t* concreteType, const DefinitionOutput& output);

// True when the extension of name is exactly "lua".
bool isLuaDefinitionName(const char* name);

// A text definition file that cannot be opened is the recoverable error "Failure to open file
// in path %s" (the resolved path), raised before reading so that its caller can say which
// line named the file; a Lua file is checked when it runs.
void requireDefinitionFile(const char* name);

// Turns a tree read with ReadTrees into the object ReadObjects would have made: the shell, every
// property through the object's interpreter (errors come back as the walk reports them),
// and completion in a frame "file,line: group: " that makes its errors fatal. The object
// gets a copy of the record's name; the tree is freed whatever happens, and on an error
// the object is released and out is left empty.
void interpretGroupRecord(GroupRecord& record, GameObject& out);

} // namespace qm
