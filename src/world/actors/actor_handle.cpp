/*
 * Binds actor instances to Lua as light userdata through the shared "material" element type. Every
 * handler first turns its argument into a record through checkActorInstance, so a pointer missing
 * from the live set raises a Lua error instead of being followed. Engine fields are answered by
 * actor_fields, and other keys go to the instance's own table, made once by actorInstanceAdopt.
 * actorInstanceDestroy removes a record from the set before deleting it.
 */
#include "world/actors/actor_handle.h"

#include "core/error.h"
#include "defs/object_types.h"
#include "script/element.h"
#include "script/script_state.h"
#include "world/actors/actor_fields.h"
#include "world/actors/actor_instance_definition.h"
#include "world/actors/actor_state.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "5D0C7A2E98B1F34";

constexpr const char* kActorMask = "actor";

std::unordered_set<const ActorInstance*>& liveActors() {
    return actorState().liveActors;
}

const RegistryRef& instanceTable(const ActorInstance& instance) {
    // Adoption always gives a live record its table, so an empty reference here stops the engine.
    if (instance.tableReference.empty()) FATAL_BARE();
    return instance.tableReference;
}

int materialIndex(lua_State* L) {
    ActorInstance& instance = checkActorInstance(L, 1);
    // Trimming the stack to two values puts the key at index 2, where pushActorField looks for it.
    lua_settop(L, 2);
    if (pushActorField(L, instance)) return 1;
    return readTableKey(L, instanceTable(instance));
}

int materialNewIndex(lua_State* L) {
    ActorInstance& instance = checkActorInstance(L, 1);
    lua_settop(L, 3);
    if (writeActorField(L, instance)) return 0;
    // Keys claimed neither by the engine fields nor by the actor mask are stored in the instance's
    // own table.
    if (!writeThroughMask(L, kActorMask)) writeTableKey(L, instanceTable(instance));
    return 0;
}

int materialNext(lua_State* L) {
    ActorInstance& instance = checkActorInstance(L, 1);
    lua_settop(L, 2);
    return nextTableKey(L, instanceTable(instance));
}

const char* describeMaterial(lua_State* L, int index) {
    ActorInstance& instance = checkActorInstance(L, index);
    if (instance.typeTag != CONCRETE_ACTOR) return nullptr;
    lua_pushfstring(L, "%s instance", "actor");
    // The string stays reachable from the stack until the calling function returns.
    return lua_tostring(L, -1);
}

// "name" is read-only; the mask lives under its own key, as the generic write expects.
void completeMaterial(lua_State* L, int metatable) {
    // Builds {name = read-only raiser} and stores it in the metatable under "actor"; metatable
    // must be an absolute index, since values are pushed above it.
    lua_newtable(L);
    scriptState().refs.readOnlyRaiser.push(L);
    lua_setfield(L, -2, "name");
    lua_setfield(L, metatable, kActorMask);
    // Every light userdata shares this metatable.
    lua_pushlightuserdata(L, nullptr);
    lua_pushvalue(L, metatable);
    lua_setmetatable(L, -2);
    lua_pop(L, 1);
}

} // namespace

const ElementType kMaterialType = [] {
    ElementType type;
    type.name = "material";
    type.index = materialIndex;
    type.newindex = materialNewIndex;
    type.next = materialNext;
    type.describe = describeMaterial;
    type.complete = completeMaterial;
    return type;
}();

void actorInstanceAdopt(lua_State* L, ActorInstance& instance) {
    // A second adoption keeps the existing table and its keys, and the set ignores a duplicate
    // insert.
    liveActors().insert(&instance);
    if (!instance.tableReference.empty()) return;
    lua_newtable(L);
    lua_pushlstring(L, instance.name.data(), instance.name.size());
    lua_setfield(L, -2, "name");
    instance.tableReference = takeRef(L);
}

void actorInstanceDestroy(ActorInstance* instance) {
    // Erasing before deleting means a pointer a script still holds fails the live check from now
    // on.
    liveActors().erase(instance);
    delete instance;
}

bool actorInstanceLive(const void* pointer) {
    return liveActors().count(static_cast<const ActorInstance*>(pointer)) != 0;
}

ActorInstance& checkActorInstance(lua_State* L, int arg) {
    luaL_checktype(L, arg, LUA_TLIGHTUSERDATA);
    void* pointer = lua_touserdata(L, arg);
    if (!actorInstanceLive(pointer)) luaL_argerror(L, arg, "Stale actor instance");
    return *static_cast<ActorInstance*>(pointer);
}

void pushActorInstance(lua_State* L, ActorInstance& instance) {
    lua_pushlightuserdata(L, &instance);
}

} // namespace qm
