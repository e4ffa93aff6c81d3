/*
 * Keeps the per-type handler tables, indexed by abstract and concrete code, in the shared
 * definition state, and routes each record's create, interpret, complete and destroy steps to the
 * table of its types. Releasing a record follows a fixed order: the type's destroy handler, then
 * marking the script element stale, then freeing the name. Finally the record is reset to
 * defaults, so it keeps no pointer to what was freed.
 */
#include "defs/object_handlers.h"

#include <cstring>

#include "core/error.h"
#include "core/memory.h"
#include "defs/definition_state.h"
#include "defs/object_element.h"
#include "defs/records.h"
#include "defs/registry.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "FC8652191BF2473";

void freeName(GameObject& object) {
    forgetObjectPlace(object);
    if (object.name) TRACKED_FREE(object.name);
    object.name = nullptr;
}

} // namespace

void registerObjectHandlers(uint32_t abstractType, uint32_t concreteType,
                            const ObjectHandlers* handlers) {
    // Both codes index the fixed-size table directly, so out-of-range codes stop the program
    // instead of writing past it.
    if (abstractType >= kAbstractTypeCount || concreteType >= kConcreteTypeCount) FATAL_BARE();
    definitionState().handlers[abstractType][concreteType] = handlers;
}

const ObjectHandlers* findObjectHandlers(uint32_t abstractType, uint32_t concreteType) {
    // Returns null for out-of-range codes as well as for unregistered combinations. This lets
    // callers such as the element's index handler fall back quietly.
    if (abstractType >= kAbstractTypeCount || concreteType >= kConcreteTypeCount) return nullptr;
    return definitionState().handlers[abstractType][concreteType];
}

const ObjectHandlers& objectHandlers(uint32_t abstractType, uint32_t concreteType) {
    const ObjectHandlers* handlers = findObjectHandlers(abstractType, concreteType);
    // objectHandlers is the strict form, so every dispatch below needs a registered combination.
    if (!handlers) FATAL_BARE();
    return *handlers;
}

char* copyObjectName(const char* name) {
    // The size includes the terminator, so an empty name still gets a one-byte copy holding "".
    std::size_t size = std::strlen(name) + 1;
    auto* copy = static_cast<char*>(TRACKED_ALLOC(size));
    std::memcpy(copy, name, size);
    return copy;
}

GameObject gameObjectCreate(uint32_t abstractType, uint32_t concreteType, char* name) {
    if (abstractType != ABSTRACT_OBJECT && abstractType != ABSTRACT_INSTANCE) FATAL_BARE();
    GameObject object;
    object.abstractType = abstractType;
    object.concreteType = concreteType;
    object.name = name;
    return object;
}

void createObjectShell(GameObject& object, const char* fileName) {
    objectHandlers(object.abstractType, object.concreteType).create(object, fileName);
}

void interpretObjectProperty(GameObject& object, PropertyPath& path, uint32_t depth) {
    objectHandlers(object.abstractType, object.concreteType).interpret(object, path, depth);
}

void completeObject(GameObject& object) {
    objectHandlers(object.abstractType, object.concreteType).complete(object);
}

void gameObjectDestroy(GameObject& object) {
    // INSTANCE records are released through releaseRecord instead, which runs their destroy
    // handler only when they hold their own data.
    if (object.abstractType == ABSTRACT_INSTANCE) FATAL_BARE();
    objectHandlers(object.abstractType, object.concreteType).destroy(object);
    staleObjectElement(object);
    freeName(object);
    // The reset clears abstractType, the pointers and the name, and restores kEmptyRefId.
    object = GameObject{};
}

void releaseRecord(GameObject& object) {
    if (object.abstractType == ABSTRACT_OBJECT && object.definition) {
        gameObjectDestroy(object);
        return;
    }
    // An instance's destroy handler keeps what was placed, and an object whose shell was
    // never made has nothing of its type to release.
    if (object.abstractType == ABSTRACT_INSTANCE && object.instance)
        objectHandlers(object.abstractType, object.concreteType).destroy(object);
    staleObjectElement(object);
    freeName(object);
    object = GameObject{};
}

void releaseRecord(GroupRecord& record) {
    if (record.name) TRACKED_FREE(record.name);
    // The tree is destroyed only when its string storage was allocated. A group whose tree was
    // never filled has null data and skips this.
    if (record.tree.strings.data) definitionTreeDestroy(record.tree);
    record = GroupRecord{};
}

} // namespace qm
