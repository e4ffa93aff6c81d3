#pragma once
// Object creation, property interpretation, completion and release, dispatched through one
// table of handlers per (abstract, concrete) type.
//
// A combination without handlers is not allowed (TEST, UNSET, a TILESET INSTANCE, ...):
// reaching it is a fatal error without message. Each type's module fills in its entry; the
// handlers own the object's definition data from create to destroy.
#include <cstdint>

#include "defs/object_types.h"
#include "defs/property_path.h"

namespace qm {

struct ObjectHandlers {
    // Makes the object's shell; fileName is the definition file's name, or null.
    void (*create)(GameObject& object, const char* fileName);
    // Reads one property, its key at depth.
    void (*interpret)(GameObject& object, PropertyPath& path, uint32_t depth);
    // Applies defaults and checks required properties at the end of the group.
    void (*complete)(GameObject& object);
    // Releases the definition data (OBJECTs only; instances belong to where they were placed).
    void (*destroy)(GameObject& object);
};

// The handlers of the combination; fatal without message when it is not allowed.
const ObjectHandlers& objectHandlers(uint32_t abstractType, uint32_t concreteType);

// A tracked copy of name for a record to own (an empty name is copied too).
char* copyObjectName(const char* name);

// A fresh record of those types and that name (taken over), pointers cleared and no script
// reference. Abstract types other than OBJECT and INSTANCE are fatal without message.
GameObject newGameObject(uint32_t abstractType, uint32_t concreteType, char* name);

void CreateObjectShell(GameObject& object, const char* fileName);
void InterpretObjectProperty(GameObject& object, PropertyPath& path, uint32_t depth);
void CompleteObject(GameObject& object);

// Releases an OBJECT by its type, drops its script reference and frees its name; the record
// is reset (zeroed, no script reference). An INSTANCE here is fatal without message.
void destroyObject(GameObject& object);

} // namespace qm
