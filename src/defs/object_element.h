#pragma once
// The "element" type: how scripts hold an object definition (what SearchObjects returns).
//
// An element shows one registered OBJECT (or a game's art tileset): "name", "metadata"
// (nil without METADATA), "art" on a GAME (the art tileset's element) and "tiles" on a
// TILESET (a new table of tile name -> true); any other key is "Invalid index". Each object
// has one element, cached in its script reference, so handles to one object are the same
// value and compare equal. Releasing the object marks its element stale: reading it then
// raises "Stale element", while EType still names the object's type.
//
// Engine functions that take an object from a script go through objectElementData, which
// yields the object's data only for an element of the OBJECT type they need.
#include <cstdint>

struct lua_State;

namespace qm {

struct ElementType;
struct GameObject;

extern const ElementType kObjectElementType;

// Pushes the object's element, creating and caching it on first use. The object must stay
// at its address (a registered object, a game's art) until it is released.
void pushObjectElement(lua_State* L, GameObject& object);
// The object goes away: its element, if any, goes stale and the cache is dropped.
void staleObjectElement(GameObject& object);

// The data of the OBJECT of that concrete type shown by the value at index; null when the
// value is no element, a stale one, an INSTANCE, or of another concrete type.
void* objectElementData(lua_State* L, int index, uint32_t concreteType);

} // namespace qm
