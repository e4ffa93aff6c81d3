/*
 * Reads an actor instance group into a heap ActorInstance. createInstance makes the record, and
 * interpretInstance dispatches each property through kInstanceKeys after requiring INSTANCE_OF
 * first. completeInstance then fills defaults and checks what is essential. Binding to the ACTOR
 * object sizes the per-control and per-action state, IN_MAP hands the record to the world's place
 * hook, and destroyInstance frees only records that were never placed.
 */
#include "world/actors/actor_instance_definition.h"

#include <cstring>

#include "core/error.h"
#include "defs/direction.h"
#include "defs/key_table.h"
#include "defs/metadata.h"
#include "defs/registry.h"
#include "world/actors/actor_definition.h"
#include "world/actors/actor_state.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "FAEA31F0A8D93E8";

constexpr const char* kInstanceOf = "INSTANCE_OF";
constexpr int32_t kSubpixels = 60;

ActorInstance& instanceOf(const GameObject& object) {
    return *static_cast<ActorInstance*>(object.instance);
}

// Positions out of the 32-bit range wrap, as the motion update's own arithmetic does.
int32_t toSubpixels(int32_t pixels) {
    // Multiplying as unsigned gives a defined wrap instead of signed overflow; 3 pixels become
    // 180.
    return static_cast<int32_t>(static_cast<uint32_t>(pixels) * static_cast<uint32_t>(kSubpixels));
}

void bindActor(GameObject& object, PropertyPath& path, uint32_t depth) {
    const char* name = propertyValue(path, depth);
    ObjectQuery query;
    query.name = name;
    query.concreteType = CONCRETE_ACTOR;
    auto* actor = static_cast<ActorObject*>(findObject(query));
    if (!actor) RAISE(ERROR_RECOVERABLE, "No actor object with name %s found", name);
    ActorInstance& instance = instanceOf(object);
    // A second INSTANCE_OF only warns, after which the control progress and held bytes are
    // replaced with fresh ones sized for the new actor.
    if (instance.parent) warnOverwrite();
    instance.parent = actor;
    instance.progress.assign(actor->controls.count(), SequenceProgress{});
    instance.intent.held.assign(actor->actions.count(), 0);
    object.definition = actor;
}

void readPosition(GameObject& object, PropertyPath& path, uint32_t depth) {
    IntPair& position = instanceOf(object).position;
    readPair(path, depth, position);
    position.x = toSubpixels(position.x);
    position.y = toSubpixels(position.y);
}

// Placement belongs to the running game's world, which takes the record over; while none
// exists there is no map to put the instance in.
void readInMap(GameObject& object, PropertyPath& path, uint32_t depth) {
    const char* name = propertyValue(path, depth);
    ActorInstance& instance = instanceOf(object);
    // A second IN_MAP is fatal, since the instance would otherwise be placed twice.
    if (!instance.mapName.empty()) FATAL_BARE();
    instance.mapName = name;
    actorState().place(instance, name);
}

void readVelocity(GameObject& object, PropertyPath& path, uint32_t depth) {
    // Velocity is stored as read, already in 1/60 pixel per update, unlike POSITION, which is
    // scaled.
    readPair(path, depth, instanceOf(object).velocity);
}

void readAcceleration(GameObject& object, PropertyPath& path, uint32_t depth) {
    readPair(path, depth, instanceOf(object).acceleration);
}

void readFacing(GameObject& object, PropertyPath& path, uint32_t depth) {
    readDirection(path, depth, instanceOf(object).facing);
}

void readInstanceMetadata(GameObject& object, PropertyPath& path, uint32_t depth) {
    readMetadata(instanceOf(object).metadata, path, depth);
}

// VELOCITY and SPEED are one property under two names.
constexpr KeyReader<GameObject> kInstanceKeys[] = {
    {kInstanceOf, bindActor}, {"POSITION", readPosition},         {"VELOCITY", readVelocity},
    {"SPEED", readVelocity},  {"ACCELERATION", readAcceleration}, {"DIRECTION", readFacing},
    {"IN_MAP", readInMap},    {"METADATA", readInstanceMetadata},
};

void createInstance(GameObject& object, const char*) {
    auto* instance = new ActorInstance;
    // A group with no name gives an empty instance name.
    instance->name = object.name ? object.name : "";
    object.instance = instance;
}

void interpretInstance(GameObject& object, PropertyPath& path, uint32_t depth) {
    // Until a parent is bound, any key other than INSTANCE_OF is a recoverable error; after that,
    // keys may come in any order.
    if (!instanceOf(object).parent && std::strcmp(propertyKey(path, depth), kInstanceOf) != 0)
        RAISE(ERROR_RECOVERABLE, "Expected first registered propety to be %s", kInstanceOf);
    readKeyTable<GameObject>(kInstanceKeys, object, path, depth);
}

void zeroIfUnset(IntPair& pair) {
    // x alone marks the whole pair as unset.
    if (pair.x == kUnsetInteger) pair = IntPair{0, 0};
}

void completeInstance(GameObject& object) {
    ActorInstance& instance = instanceOf(object);
    if (!instance.parent) missingEssentialFor("parent actor object");
    // Position has no default, while velocity and acceleration fall back to zero.
    if (instance.position.x == kUnsetInteger) FATAL("Motion data position not provided");
    zeroIfUnset(instance.velocity);
    zeroIfUnset(instance.acceleration);
    if (instance.mapName.empty()) missingEssentialFor("world location");
    if (instance.facing == 0) instance.facing = DIRECTION_RIGHT;
    // Integer division truncates toward zero: position (150,-90) gives pixel (2,-1).
    instance.pixel = IntPair{instance.position.x / kSubpixels, instance.position.y / kSubpixels};
}

void destroyInstance(GameObject& object) {
    auto* instance = static_cast<ActorInstance*>(object.instance);
    // A placed record belongs to its map and outlives the group, so only an unplaced one is
    // deleted here; the group lets go of the pointer either way.
    if (instance && !instance->placed) delete instance;
    object.instance = nullptr;
}

const RegistryRef& instanceMetadata(const GameObject& object) {
    return instanceOf(object).metadata;
}

} // namespace

const ObjectHandlers kActorInstanceHandlers{createInstance,  interpretInstance, completeInstance,
                                            destroyInstance, instanceMetadata,  nullptr,
                                            kInstanceOf};

} // namespace qm
