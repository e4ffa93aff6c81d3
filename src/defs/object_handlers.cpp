#include "defs/object_handlers.h"

#include <cstring>

#include "core/memory.h"
#include "defs/actor_definition.h"
#include "defs/actor_instance_definition.h"
#include "defs/camera_definition.h"
#include "defs/font_definition.h"
#include "defs/game_definition.h"
#include "defs/object_element.h"
#include "defs/records.h"
#include "gfx/tileset.h"
#include "menu/menu_definition.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "FC8652191BF2473";

// Indexed by abstract type, then concrete type; null where the combination is not allowed
// or its type's definitions are not built yet (KEYMAP, MAP, and the GAME, CAMERA and MENU
// instances).
const ObjectHandlers* const kHandlers[kAbstractTypeCount][kConcreteTypeCount] = {
    {},
    {
        nullptr,                 // UNSET
        nullptr,                 // TEST
        nullptr,                 // KEYMAP
        &kGameObjectHandlers,    // GAME
        &kTilesetObjectHandlers, // TILESET
        &kCameraObjectHandlers,  // CAMERA
        nullptr,                 // MAP
        &kActorObjectHandlers,   // ACTOR
        &kFontObjectHandlers,    // FONT
        &kMenuObjectHandlers,    // MENU
    },
    {
        nullptr,                 // UNSET
        nullptr,                 // TEST
        nullptr,                 // KEYMAP
        nullptr,                 // GAME
        nullptr,                 // TILESET
        nullptr,                 // CAMERA
        nullptr,                 // MAP
        &kActorInstanceHandlers, // ACTOR
        nullptr,                 // FONT
        nullptr,                 // MENU
    },
};

void freeName(GameObject& object) {
    if (object.name) TRACKED_FREE(object.name);
    object.name = nullptr;
}

} // namespace

const ObjectHandlers* findObjectHandlers(uint32_t abstractType, uint32_t concreteType) {
    if (abstractType >= kAbstractTypeCount || concreteType >= kConcreteTypeCount) return nullptr;
    return kHandlers[abstractType][concreteType];
}

const ObjectHandlers& objectHandlers(uint32_t abstractType, uint32_t concreteType) {
    const ObjectHandlers* handlers = findObjectHandlers(abstractType, concreteType);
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

void createObjectShell(GameObject& object, const char* fileName) {
    objectHandlers(object.abstractType, object.concreteType).create(object, fileName);
}

void interpretObjectProperty(GameObject& object, PropertyPath& path, uint32_t depth) {
    objectHandlers(object.abstractType, object.concreteType).interpret(object, path, depth);
}

void completeObject(GameObject& object) {
    objectHandlers(object.abstractType, object.concreteType).complete(object);
}

void destroyObject(GameObject& object) {
    if (object.abstractType == ABSTRACT_INSTANCE) FATAL_BARE();
    objectHandlers(object.abstractType, object.concreteType).destroy(object);
    staleObjectElement(object);
    freeName(object);
    object = GameObject{};
}

void releaseRecord(GameObject& object) {
    if (object.abstractType == ABSTRACT_OBJECT && object.definition) {
        destroyObject(object);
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
    if (record.tree.strings.data) freeDefinitionTree(record.tree);
    record = GroupRecord{};
}

} // namespace qm
