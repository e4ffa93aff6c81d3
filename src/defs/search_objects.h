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
#include <cstdint>

struct lua_State;

namespace qm {

// The optional type string at arg, read with the lenient type parser: nil or absent leaves
// both types unset; another type is "string or nil", a parse failure the parser's message.
void checkSearchTypes(lua_State* L, int arg, uint32_t& abstractType, uint32_t& concreteType);

int searchObjects(lua_State* L);
// Registers SearchObjects as a global (a registrar of the stage-level functions).
void registerSearchObjects(lua_State* L);

} // namespace qm
