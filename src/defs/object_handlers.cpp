#include "defs/object_handlers.h"

#include <lua.hpp>

#include <cstring>

#include "core/engine_state.h"
#include "core/memory.h"
#include "defs/game_definition.h"
#include "defs/records.h"
#include "menu/menu_definition.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "FC8652191BF2473";

// Indexed by abstract type, then concrete type; null where the combination is not allowed
// or its type's definitions are not built yet.
const ObjectHandlers* const kHandlers[kAbstractTypeCount][kConcreteTypeCount] = {
    {},
    {nullptr, nullptr, nullptr, &kGameObjectHandlers, nullptr, nullptr, nullptr, nullptr, nullptr,
     &kMenuObjectHandlers},
    {},
};

void dropScriptReference(GameObject& object) {
    if (object.scriptReference == kNoScriptReference) return;
    if (lua_State* L = engine().script.lua)
        luaL_unref(L, LUA_REGISTRYINDEX, object.scriptReference);
    object.scriptReference = kNoScriptReference;
}

void freeName(GameObject& object) {
    if (object.name) TRACKED_FREE(object.name);
    object.name = nullptr;
}

} // namespace

const ObjectHandlers& objectHandlers(uint32_t abstractType, uint32_t concreteType) {
    const ObjectHandlers* handlers = nullptr;
    if (abstractType < kAbstractTypeCount && concreteType < kConcreteTypeCount)
        handlers = kHandlers[abstractType][concreteType];
    if (!handlers) FATAL_BARE();
    return *handlers;
}

char* copyObjectName(const char* name) {
    std::size_t size = std::strlen(name) + 1;
    auto* copy = static_cast<char*>(TRACKED_ALLOC(size));
    std::memcpy(copy, name, size);
    return copy;
}

GameObject newGameObject(uint32_t abstractType, uint32_t concreteType, char* name) {
    if (abstractType != ABSTRACT_OBJECT && abstractType != ABSTRACT_INSTANCE) FATAL_BARE();
    GameObject object;
    object.abstractType = abstractType;
    object.concreteType = concreteType;
    object.name = name;
    return object;
}

void CreateObjectShell(GameObject& object, const char* fileName) {
    objectHandlers(object.abstractType, object.concreteType).create(object, fileName);
}

void InterpretObjectProperty(GameObject& object, PropertyPath& path, uint32_t depth) {
    objectHandlers(object.abstractType, object.concreteType).interpret(object, path, depth);
}

void CompleteObject(GameObject& object) {
    objectHandlers(object.abstractType, object.concreteType).complete(object);
}

void destroyObject(GameObject& object) {
    if (object.abstractType == ABSTRACT_INSTANCE) FATAL_BARE();
    objectHandlers(object.abstractType, object.concreteType).destroy(object);
    dropScriptReference(object);
    freeName(object);
    object = GameObject{};
}

void releaseRecord(GameObject& object) {
    if (object.abstractType == ABSTRACT_OBJECT && object.definition) {
        destroyObject(object);
        return;
    }
    // An instance lives where it was placed, and an object whose shell was never made has
    // nothing of its type to release.
    dropScriptReference(object);
    freeName(object);
    object = GameObject{};
}

void releaseRecord(GroupRecord& record) {
    if (record.name) TRACKED_FREE(record.name);
    if (record.tree.strings.data) freeDefinitionTree(record.tree);
    record = GroupRecord{};
}

} // namespace qm
