#pragma once
// Actor instances as scripts hold them: light userdata pointing at the record.
//
// Lua gives every light userdata one metatable; the engine registers it as the element
// type "material" and serves actors through it. A script may keep such a pointer after
// the actor is gone (its game closed), so every handler first looks the pointer up in the
// set of live actor records and raises a Lua error for anything else: a kept handle never
// reaches released memory. A record joins the set when it is placed into a world and
// leaves it when it is released.
#include <lua.hpp>

namespace qm {

struct ActorInstance;
struct ElementType;

extern const ElementType kMaterialType;

// The placed record joins the live set; its table {name = ...} is made on first placement.
void actorInstanceAdopt(lua_State* L, ActorInstance& instance);
// Leaves the live set and releases the record with its table and metadata references. Its
// players and cameras must have let go of it first (releasePlacedActor).
void actorInstanceDestroy(ActorInstance* instance);

bool actorInstanceLive(const void* pointer);
// The live actor at arg, or the Lua argument error "Stale actor instance" for anything that
// is no live actor (a type error when arg is no light userdata at all).
ActorInstance& checkActorInstance(lua_State* L, int arg);
void pushActorInstance(lua_State* L, ActorInstance& instance);

} // namespace qm
