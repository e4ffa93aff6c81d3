#pragma once
// Script containers: the triggers of a menu, a game or a mint, and its installed scripts.
//
// A container holds four named triggers (script functions the engine calls at fixed
// moments) and a list of installed scripts (functions called once per tick for a number
// of ticks, optionally after a delay). Each object definition owns a container; every
// instance made from it gets a copy that shares the trigger functions through their
// reference counts and starts with no installed scripts, so releasing an instance's
// container never invalidates the definition's.
//
// Invariants and lifetime:
//  - Every set trigger and every installed script holds one counted reference (refs.h) to
//    its function; a data value is a plain registry reference (LUA_REFNIL for nil). A
//    trigger owns its share (CountedRef); the installed list is moved as bytes, so its
//    entries keep raw ids that replacing, removing and containerDestroy release.
//  - Containers live at a stable address from containerCreate/containerCopy to
//    containerDestroy: the script element points at them. Destroying a container marks
//    its cached element stale, so a handle a script kept raises instead of reaching freed
//    memory.
//  - Scripts may change the installed list while a tick runs it (install, replace,
//    remove). Each entry carries a serial number, so the tick finds the entry it called
//    wherever the list has moved it, and never acts on an entry that replaced it.
#include <array>
#include <cstdint>

#include "core/array.h"
#include "defs/property_path.h"
#include "script/binding.h"
#include "script/element.h"
#include "script/lua_state.h"
#include "script/refs.h"

struct lua_State;

namespace qm {

struct ElementType;

constexpr int kTriggerCount = 4;

// Trigger indices of stages (menus and games) and of mints.
enum StageTrigger : int {
    STAGE_TRIGGER_INIT = 0,
    STAGE_TRIGGER_ACTIVE = 1,
    STAGE_TRIGGER_RETURN = 2,
    STAGE_TRIGGER_EXIT = 3,
};
enum MintTrigger : int {
    MINT_TRIGGER_PRESS = 0,
    MINT_TRIGGER_SELECTION = 1,
    MINT_TRIGGER_DESELECTION = 2,
    MINT_TRIGGER_ACTIVE = 3,
};

// The names of one trigger set, in trigger order. Definition names are what definition
// files write (upper case); Lua names are what scripts write (lower case).
using TriggerNameSet = std::array<const char*, kTriggerCount>;
extern const TriggerNameSet kStageDefinitionNames; // INIT, ACTIVE, RETURN, EXIT
extern const TriggerNameSet kStageLuaNames;        // init, active, return, exit
extern const TriggerNameSet kMintDefinitionNames;  // PRESS, SELECTION, DESELECTION, ACTIVE
extern const TriggerNameSet kMintLuaNames;         // press, selection, deselection, active

struct Trigger {
    const char* definitionName; // static text of the trigger set
    const char* luaName;        // static text of the trigger set
    CountedRef function;        // empty when unset
};

struct InstalledScript {
    int32_t duration; // calls to make in all, at least 1
    int32_t calls;    // calls made so far
    int function;     // counted reference
    int32_t wait;     // ticks still to skip before the first call, at least 0
    int data;         // registry id of the script's data (LUA_REFNIL for nil)
    uint32_t serial;  // tells this entry apart from any that later takes its place
};

struct ScriptContainer {
    Array<InstalledScript> installed; // in installation order
    int32_t triggerCount;             // always kTriggerCount
    Trigger triggers[kTriggerCount];  // in the order of the trigger set
    uint32_t nextSerial;              // serial of the next installed script
    CachedElement element;            // the cached "script container" element
};

// A container with the names of one trigger set, every trigger unset, nothing installed.
ScriptContainer* containerCreate(const TriggerNameSet& definitionNames,
                                 const TriggerNameSet& luaNames);
// A container with the same names sharing every set trigger, nothing installed.
ScriptContainer* containerCopy(const ScriptContainer& container);
// Releases every reference the container holds and frees it. Without a Lua state (after
// shutdown) there is nothing left to release and only the memory is freed.
void containerDestroy(ScriptContainer* container);

// The property interpreter of script properties: "SCRIPTS" with a trigger's definition
// name as child key, or "<NAME>_SCRIPT", the key being at index. Returns the trigger that
// was set, or -1 when the property is not a script property. An unknown trigger name is
// the recoverable error "Failed to interpret <name>", a missing script text "Missing
// property", a trigger set twice the warning "Overwriting existing value".
int containerSetFromDefinition(ScriptContainer& container, PropertyPath& path, uint32_t index);

// Runs the installed scripts once, in list order: a waiting script counts down its wait;
// the others are called with their new count of calls, and removed after their last call.
// Scripts installed during the tick run in it when the loop reaches them.
void containerTick(ScriptContainer& container);

// Calls the trigger with no arguments when it is set. The caller sets "self".
void callTrigger(ScriptContainer& container, int index);
// The same with "self" set to the value of the reference, and nil afterwards.
template <void (*Drop)(lua_State*, int)>
void callTriggerAsSelf(ScriptContainer& container, int index, const BasicRef<Drop>& self) {
    SelfScope scope(luaState(), self);
    callTrigger(container, index);
}

// ---------------------------------------------------------------------------------------
// The installed list, as the script element changes it. Appending and replacing give the
// entry a fresh serial; replacing and removing release the references of the entry that
// goes.

void containerAppendInstalled(ScriptContainer& container, InstalledScript script);
void containerReplaceInstalled(ScriptContainer& container, uint64_t position,
                               InstalledScript script);
void containerRemoveInstalled(ScriptContainer& container, uint64_t position);

// ---------------------------------------------------------------------------------------
// The "script container" element (script_container_lua.cpp).

extern const ElementType kScriptContainerType;

// Pushes the container's element, the same userdata on every call.
void pushScriptContainer(lua_State* L, ScriptContainer& container);

// Stores the reference to the Install function that every container's "Install" yields.
// The set-up runs it just before it registers "script container".
void registerInstallFunction(lua_State* L);

} // namespace qm
