#pragma once
// Global environments.
//
// There are three: the start-up environment (the globals after set-up, without "_G",
// "debug" and "jit"), the base environment copied at set-up before the stage-level
// functions were registered, and one per loaded group (COMMONS or a game), built from a
// fresh deep copy of the base environment. The globals table itself never changes
// identity: switching empties it into a saved snapshot and refills it, restoring empties it
// and copies the snapshot back. COMMONS is switched into and never restored, so after
// start-up the environment is the COMMONS one; every game gets a fresh base copy and its
// close brings the COMMONS globals back.
#include <lua.hpp>

#include "script/registry_ref.h"

namespace qm {

// What a switch saved; owned by the loaded group and released by its restore.
struct SavedEnvironment {
    RegistryRef globals;   // the globals table
    RegistryRef metatable; // its metatable at the switch, empty when it had none
    RegistryRef snapshot;  // the globals' entries at the switch
};

// Switches into a fresh copy of the base environment (with "_G" set) for loading a group.
void enterGroupEnvironment(lua_State* L, SavedEnvironment& saved);
// After the group's files have loaded: copies the stage-level functions into the globals.
void addStageFunctions(lua_State* L);
// Restores the globals saved by enterGroupEnvironment and releases the saved references.
// Nothing saved is a fatal error without message.
void restoreEnvironment(lua_State* L, SavedEnvironment& saved);

// Pushes a copy of the table at index; tables inside are copied the same way, other values
// are shared.
void pushDeepCopy(lua_State* L, int index);
// Copies every entry of the table at from into the table at to; with deep, table values are
// deep copies.
void copyEntries(lua_State* L, int from, int to, bool deep);

} // namespace qm
