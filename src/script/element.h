#pragma once
// Element types: how engine records are shown to scripts.
//
// Every script-visible record is a full userdata whose metatable is registered under the
// type's name. registerElementType() builds that metatable from an ElementType:
//  - "type": the name (the integer 1 for the type "element"); "__metatable" = false, so
//    scripts can neither read nor replace the metatable;
//  - the handlers the type gives (__index, __newindex, __gc, __tostring, __eq, __len);
//  - "__pairs" with "next" and "__ipairs" with "geti": the generic iteration functions
//    stored at set-up, which hand out the type's own steps;
//  - "newindexmask": field name or integer key -> setter, or the read-only raiser;
//  - "intcom": the methods, found by __index for keys that are not fields.
// Every handler, step, setter and method is installed as a closure whose first upvalue is
// its ElementType, so the generic handlers below know the type they serve. ElementTypes are
// static data: they must outlive the Lua state.
//
// Userdata made with newElement() hold an ElementUserdata. A primary element's record
// outlives the userdata and is never stale; a sub-element handle is marked stale by its
// owner when the part goes away (staleCachedElement), and every handler validates the
// handle first (checkElement), so a stale handle raises "Stale <type>" for argument 1
// instead of reaching freed memory. Types with another userdata layout (actors, the object
// "element") write their own handlers and do not use the generic ones.
#include <lua.hpp>

#include <span>

#include "script/registry_ref.h"

namespace qm {

struct ElementUserdata {
    void* record; // the engine record the element shows
    bool stale;   // set by the owner when the record went away
};

struct ElementType;

// Pushes the value of one field of the record; returns the number of values pushed.
using FieldGetter = int (*)(lua_State* L, void* record);

// One entry of "newindexmask".
struct MaskEntry {
    const char* field;    // the field's name, or null for an integer key
    lua_Integer key;      // the integer key when field is null
    lua_CFunction setter; // called with (element, key, value); null: read-only
};

struct ElementType {
    const char* name = nullptr;       // registered metatable name; what EType returns
    const char* staleName = nullptr;  // subject of "Stale %s" when types share handlers
    bool numericTypeField = false;    // "type" = 1 instead of the name (the "element" type)
    lua_CFunction index = nullptr;    // __index
    lua_CFunction newindex = nullptr; // __newindex
    lua_CFunction gc = nullptr;       // __gc
    lua_CFunction tostring = nullptr; // __tostring
    lua_CFunction eq = nullptr;       // __eq
    lua_CFunction len = nullptr;      // __len
    lua_CFunction pairs = nullptr;    // the type's own __pairs; null: the generic one
    lua_CFunction next = nullptr;     // the step that pairs(e) iterates with
    lua_CFunction geti = nullptr;     // the step that ipairs(e) iterates with
    std::span<const char* const> fieldNames{};   // fields of the generic __index
    std::span<const FieldGetter> fieldGetters{}; // in the order of fieldNames
    std::span<const MaskEntry> mask{};           // "newindexmask"
    std::span<const luaL_Reg> methods{};         // "intcom"
    // The reference of the record's backing table, empty when it has none. Elements with a
    // backing table read every key from it and store unmasked keys into it.
    int (*backingTable)(const void* record) = nullptr;
    // Brings entries of the backing table that are computed on demand up to date.
    void (*refresh)(lua_State* L, void* record) = nullptr;
    // The release work of the generic __gc, run for a handle that is not stale.
    void (*release)(lua_State* L, ElementUserdata* element) = nullptr;
    // What EType answers for the value at index: for the type "element" (type field 1)
    // the object's element-type name; for "material", the light userdata of actors.
    // Null when the value is not what the type expects (a fatal error for EType).
    const char* (*describe)(lua_State* L, int index) = nullptr;
    // Type-specific additions to the metatable (at the given absolute index).
    void (*complete)(lua_State* L, int metatable) = nullptr;
};

// Creates the metatable of the type in the Lua state of the engine and remembers the type.
// A name registered twice is a fatal error without message.
void registerElementType(lua_State* L, const ElementType& type);

// The registered type of that name, or null.
const ElementType* findElementType(const char* name);

// The ElementType of the running handler (its first upvalue).
const ElementType& handlerType(lua_State* L);

// The userdata at index when its metatable is the one registered under typeName, else
// null; never raises. Works for every userdata layout.
void* testUserdata(lua_State* L, int index, const char* typeName);
// The element at index when it is a userdata of the type (stale or not), else null.
ElementUserdata* testElement(lua_State* L, int index, const ElementType& type);
// The element at arg: Lua's type error unless it is a userdata of the type, and the
// argument error "Stale <type>" for argument 1 when its handle is stale.
ElementUserdata* checkElement(lua_State* L, int arg, const ElementType& type);

// Pushes a new element of the registered type showing record.
ElementUserdata* newElement(lua_State* L, const ElementType& type, void* record);

// Marks the element held by the registry id stale and releases the id.
void dropCachedElement(lua_State* L, int id);
// The owner of a record's cached element: whenever it lets go (reset, destroyed, assigned
// over) the handle is marked stale first, so a handle a script kept raises "Stale <type>".
using CachedElement = BasicRef<dropCachedElement>;

// Pushes the element cached in ref, creating and caching it on first use, so that every
// read of the same part yields the same handle.
void pushCachedElement(lua_State* L, CachedElement& ref, const ElementType& type, void* record);
// The owner's part went away: marks the cached handle stale and drops the cache.
void staleCachedElement(lua_State* L, CachedElement& ref);
// The same for a cache kept as a raw registry id (kEmptyRefId when none).
void pushCachedElement(lua_State* L, int& id, const ElementType& type, void* record);
void staleCachedElement(lua_State* L, int& id);

// Generic handlers, for ElementUserdata layouts (see ElementType for what they consult).
int elementIndex(lua_State* L);
int elementNewIndex(lua_State* L);
int elementGc(lua_State* L);
// A "next" step that walks the record's backing table.
int elementBackingNext(lua_State* L);

// Handler steps over a table held by a registry reference, for elements whose userdata
// is not an ElementUserdata: pushes table[argument 2] (returns 1), stores argument 3 under
// argument 2, and takes one pairs step from the key at argument 2 (returns 2, or 1 with
// nil at the end).
int readTableKey(lua_State* L, const RegistryRef& ref);
void writeTableKey(lua_State* L, const RegistryRef& ref);
int nextTableKey(lua_State* L, const RegistryRef& ref);

// The write of (1, 2, 3) through the mask of the metatable of argument 1: "newindexmask",
// or the mask stored under maskName. Calls the entry for key 2 and returns true when there
// is one; false otherwise.
bool writeThroughMask(lua_State* L, const char* maskName);

// Raises "Tried to write read-only field" for argument 2 through the stored raiser.
[[noreturn]] void raiseReadOnly(lua_State* L);

// The C functions stored by reference at set-up.
int readOnlyRaiser(lua_State* L);
int genericPairs(lua_State* L);
int genericIpairs(lua_State* L);

// The type of a primary element whose record keeps the reference of its backing table in
// Member: generic reads and writes (the mask first, then the table), pairs over the
// table. Types add their own handlers to what this returns.
template <class Record, auto Member>
ElementType backedElementType(const char* name, std::span<const MaskEntry> mask = {}) {
    ElementType type;
    type.name = name;
    type.index = elementIndex;
    type.newindex = elementNewIndex;
    type.next = elementBackingNext;
    type.mask = mask;
    type.backingTable = [](const void* record) {
        return rawId(static_cast<const Record*>(record)->*Member);
    };
    return type;
}

} // namespace qm
