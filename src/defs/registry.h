#pragma once
// The ObjectRegistry: every OBJECT the engine knows, per concrete type, found by name.
//
// Two sets of per-type lists, indexed by concrete code (lists 0 and 1 stay empty): the
// global set (entry GAME objects, COMMONS and its files, objects scripts create while no
// game runs) and the game set (the running game's objects). A lookup searches the game set
// before the global set, so a game's object shadows a global one of the same name; inside
// one list names need not be unique and the object registered first wins.
//
// A list never moves a record once registered (Lua handles point at them): its storage is
// a series of chunks, each allocated once. Registering into a list whose storage would
// overflow adds a chunk that brings the capacity to twice the old count plus the added
// count. An empty list may instead adopt the caller's array as its first chunk.
//
// Objects are never removed one by one: objectListDestroy releases a whole list.
#include <cstdint>
#include <string>
#include <vector>

#include "core/array.h"
#include "core/name_index.h"
#include "defs/object_types.h"

namespace qm {

struct ObjectChunk {
    GameObject* objects; // tracked array, never moved
    uint64_t capacity;   // records it has room for
    uint64_t count;      // records in use
};

struct ObjectList {
    uint64_t count = 0;        // records registered
    uint64_t capacity = 0;     // room over all chunks
    Array<ObjectChunk> chunks; // oldest first
    NameIndex names;           // name -> index in registration order
};

struct ObjectSet {
    ObjectList lists[kConcreteTypeCount]; // by concrete code
};

struct ObjectRegistry {
    ObjectSet global; // start-up to shutdown
    ObjectSet game;   // the running game's objects
    // Set by the game launch while a game runs: objects scripts create then go to the game
    // set.
    bool gameRunning = false;
};

ObjectList& globalObjects(uint32_t concreteType);
ObjectList& gameObjects(uint32_t concreteType);

// Appends count records to the list and indexes their names. When the list is empty and
// adopt (the array's capacity) is not 0, the array itself becomes the list's storage and
// true is returned: the caller must not free it. Otherwise the records are copied and
// false is returned; either way the list owns the records from now on.
bool registerObjects(ObjectList& list, GameObject* objects, uint64_t count, uint64_t adopt);

// Remembers where an object was defined (its header's file and line) for the warning about
// a second object of its type and name in the same set; registering that second object
// keeps the first one found by name, as always, and during a content check
// (DefinitionState::warnDuplicates) queues the warning
// "warning: FILE2,LINE2: TYPE NAME also defined at FILE1,LINE1; the first one is used".
void noteObjectPlace(const GameObject& object, const char* file, int32_t line);
// Forgets the place when the object's name goes.
void forgetObjectPlace(const GameObject& object);
// The warnings queued since the last call, in the order they were found.
std::vector<std::string> takeDuplicateWarnings();

// The record registered at index (in registration order).
GameObject& objectAt(const ObjectList& list, uint64_t index);

struct ObjectQuery {
    const char* name = nullptr;   // the object's name
    uint32_t concreteType = 0;    // 0: any type
    void* definition = nullptr;   // out: the found object's definition data
    uint32_t foundType = 0;       // out: the concrete type it was found under
    GameObject* object = nullptr; // out: the registered record
};

// The game set's list of the type (every list from TEST to the last type, in code order, for type
// 0) and then the global set's; the first list that knows the name wins. Returns the definition,
// null when none.
void* findObject(ObjectQuery& query);

// Releases every object of the list by its type and the list's storage and index; the list
// is empty afterwards. An INSTANCE in a list is fatal without message.
void objectListDestroy(ObjectList& list);
// Destroys all twenty lists.
void objectRegistryDestroy();

// Reads an entry file (every main.txt): its type line must be GAME OBJECT (otherwise the
// fatal error "Entry point file %s should have type GAME OBJECT"); its objects go to the
// global set's GAME list.
void loadEntryPoint(const char* fileName);

} // namespace qm
