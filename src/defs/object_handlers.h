#pragma once
// Object creation, property interpretation, completion and release, dispatched through one
// table of handlers per (abstract, concrete) type.
//
// A combination without handlers is not allowed (TEST, UNSET, a TILESET INSTANCE, ...):
// reaching it is a fatal error without message. Each type's handlers live with the type's
// module (a game in world, a font in gfx, a menu in menu); the application registers them
// at start-up, before any definition is read, so this layer never names the modules above
// it. The handlers own the object's definition data from create to destroy.
//
// An INSTANCE's own data belongs to the place it is put (an actor instance to its map).
// Until then the record owns it: releasing the record calls the type's destroy handler,
// which releases the data unless it has been placed.
//
// An OBJECT shown to scripts keeps its "element" handle in its script reference: releasing
// the object marks the handle stale, so a script that kept it cannot reach freed data.
#include <cstdint>

#include "defs/object_types.h"
#include "defs/property_path.h"
#include "script/registry_ref.h"

struct lua_State;

namespace qm {

struct ObjectHandlers {
    // Makes the object's shell; fileName is the definition file's name, or null.
    void (*create)(GameObject& object, const char* fileName);
    // Reads one property, its key at depth.
    void (*interpret)(GameObject& object, PropertyPath& path, uint32_t depth);
    // Applies defaults and checks required properties at the end of the group.
    void (*complete)(GameObject& object);
    // Releases the definition data of an OBJECT, or the data of an INSTANCE not placed yet.
    void (*destroy)(GameObject& object);
    // The reference of the object's METADATA table, empty while it has none; null: none
    // ever.
    const RegistryRef& (*metadata)(const GameObject& object);
    // Pushes the type's own field key of the object's "element" and returns true, or
    // returns false without pushing for a key the type does not have; null: no own fields.
    bool (*field)(lua_State* L, GameObject& object, const char* key) = nullptr;
    // A key that must be the group's first property, or null. A Lua property table hands
    // it over before its other pairs, whose traversal order is not the order they were
    // written in.
    const char* leadingKey = nullptr;
};

// Sets the handlers of a combination (start-up); out-of-range types are fatal without
// message.
void registerObjectHandlers(uint32_t abstractType, uint32_t concreteType,
                            const ObjectHandlers* handlers);

// The handlers of the combination; fatal without message when it is not allowed.
const ObjectHandlers& objectHandlers(uint32_t abstractType, uint32_t concreteType);
// The same, or null when the combination has none.
const ObjectHandlers* findObjectHandlers(uint32_t abstractType, uint32_t concreteType);

// A tracked copy of name for a record to own (an empty name is copied too).
char* copyObjectName(const char* name);

// A fresh record of those types and that name (taken over), pointers cleared and no script
// reference. Abstract types other than OBJECT and INSTANCE are fatal without message.
GameObject gameObjectCreate(uint32_t abstractType, uint32_t concreteType, char* name);

void createObjectShell(GameObject& object, const char* fileName);
void interpretObjectProperty(GameObject& object, PropertyPath& path, uint32_t depth);
void completeObject(GameObject& object);

// The destroy and metadata handlers of a definition record T that releases what it owns in
// its destructor and keeps the reference of its METADATA table in "metadata".
template <class T> void destroyDefinition(GameObject& object) {
    delete static_cast<T*>(object.definition);
    object.definition = nullptr;
}
template <class T> const RegistryRef& definitionMetadata(const GameObject& object) {
    return static_cast<const T*>(object.definition)->metadata;
}

// ---------------------------------------------------------------------------------------
// The handlers of a definition record
//
// An OBJECT type keeps one definition record T in object.definition: made when its group
// opens, read a property at a time, finished at the end of the group, deleted on release.
// definitionHandlers builds the type's table from three functions on T alone (make, read,
// finish), so no type writes the casts between GameObject and its record again.

template <class T> T& definitionOf(const GameObject& object) {
    return *static_cast<T*>(object.definition);
}

// A make function: a fresh record named after its group.
template <class T> T* makeNamed(const GameObject& object, const char*) {
    auto* record = new T;
    record->name = object.name ? object.name : "";
    return record;
}

namespace detail {
template <class T, T* (*Make)(const GameObject&, const char*)>
void createRecord(GameObject& object, const char* fileName) {
    object.definition = Make(object, fileName);
}
template <class T, void (*Read)(T&, PropertyPath&, uint32_t)>
void interpretRecord(GameObject& object, PropertyPath& path, uint32_t depth) {
    Read(definitionOf<T>(object), path, depth);
}
template <class T, void (*Finish)(T&)> void completeRecord(GameObject& object) {
    Finish(definitionOf<T>(object));
}
} // namespace detail

template <class T, T* (*Make)(const GameObject&, const char*),
          void (*Read)(T&, PropertyPath&, uint32_t), void (*Finish)(T&),
          void (*Destroy)(GameObject&) = destroyDefinition<T>>
constexpr ObjectHandlers definitionHandlers(bool (*field)(lua_State*, GameObject&,
                                                          const char*) = nullptr) {
    return {detail::createRecord<T, Make>,
            detail::interpretRecord<T, Read>,
            detail::completeRecord<T, Finish>,
            Destroy,
            definitionMetadata<T>,
            field};
}

// Releases an OBJECT by its type, drops its script reference and frees its name; the record
// is reset (zeroed, no script reference). An INSTANCE here is fatal without message.
void gameObjectDestroy(GameObject& object);

} // namespace qm
