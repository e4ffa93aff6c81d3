#pragma once
// SearchObjects (name, types): the script function that finds object definitions.
//
// With a name it answers the element of the first object of that name (the running
// game's objects before the global ones), of the concrete type the optional type string
// names or of any type; nil when there is none. Without a name the type string must name a
// concrete type, and the answer is an array of the elements of every OBJECT of that type,
// the global ones first, each set in registration order. Instances cannot be searched.
//
// Argument errors: "string or nil" (a name or a type string of another type), the type
// parser's own message, "Cannot search for instance", "A type string with a concrete part
// is required if name is nil".
struct lua_State;

namespace qm {

int searchObjects(lua_State* L);
// Registers SearchObjects as a global (a registrar of the stage-level functions).
void registerSearchObjects(lua_State* L);

} // namespace qm
