/*
 * Builds, copies and frees containers, fills their triggers from definition properties, and drives
 * their installed lists once per tick. containerCreate and containerCopy both go through
 * allocateContainer, so every container starts with an empty list and a serial counter of 0.
 * containerDestroy must be the only way to free one: it releases the raw ids the list holds before
 * the destructor gives back the triggers' shares. containerTick depends on the append, replace and
 * remove functions at the end giving fresh serials, which is how it finds the entry it called
 * again after a script changes the list.
 */
#include "defs/script_container.h"

#include <lua.hpp>

#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "core/error.h"
#include "core/memory.h"
#include "defs/property_site.h"
#include "script/binding.h"
#include "script/element.h"
#include "script/lua_state.h"
#include "script/refs.h"
#include "script/script_state.h"

namespace qm {

const TriggerNameSet kStageDefinitionNames{"INIT", "ACTIVE", "RETURN", "EXIT"};
const TriggerNameSet kStageLuaNames{"init", "active", "return", "exit"};
const TriggerNameSet kMintDefinitionNames{"PRESS", "SELECTION", "DESELECTION", "ACTIVE"};
const TriggerNameSet kMintLuaNames{"press", "selection", "deselection", "active"};

namespace {

constexpr SourceTag kSourceTag = "01CB1CA98135453";

constexpr std::string_view kScriptsKey = "SCRIPTS";
constexpr std::string_view kScriptSuffix = "_SCRIPT";

// No installed script carries this serial.
constexpr uint64_t kNotFound = UINT64_MAX;

// Placement new into tracked memory with value-initialization, so nextSerial starts at 0.
// containerDestroy undoes this with arrayDestroy, the explicit destructor call and TRACKED_FREE.
ScriptContainer* allocateContainer() {
    auto* container = new (TRACKED_ALLOC(sizeof(ScriptContainer))) ScriptContainer{};
    container->triggerCount = kTriggerCount;
    arrayCreate(container->installed);
    return container;
}

// The function is a counted reference and goes through refRelease. The data is a plain registry
// id, and luaL_unref does nothing for LUA_REFNIL.
void releaseInstalled(lua_State* L, const InstalledScript& script) {
    refRelease(L, script.function);
    luaL_unref(L, LUA_REGISTRYINDEX, script.data);
}

// Compares against the definition names as written in files, upper case. Returns -1 when no
// trigger has the name.
int findTrigger(const ScriptContainer& container, std::string_view definitionName) {
    for (int i = 0; i < container.triggerCount; ++i) {
        if (definitionName == container.triggers[i].definitionName) return i;
    }
    return -1;
}

// Serials are 32-bit while positions are 64-bit, so kNotFound can never equal a real position.
uint64_t findSerial(const ScriptContainer& container, uint32_t serial) {
    for (uint64_t i = 0; i < container.installed.count(); ++i) {
        if (container.installed[i].serial == serial) return i;
    }
    return kNotFound;
}

// Where a trigger's text was written, "file,line: KEY" (KEY as written, "SCRIPTS NAME" in
// the block form); empty for a script's own definition.
std::string scriptSite(PropertyPath& path, uint32_t index) {
    const PropertySite& site = currentPropertySite();
    if (site.file.empty()) return "";
    std::string key = path.text(index);
    if (key == kScriptsKey) key += std::string(" ") + path.text(index + 1);
    return site.file + "," + std::to_string(site.line) + ": " + key;
}

} // namespace

// The name pointers are stored, not copied, so they must outlive the container, as the static sets
// above do.
ScriptContainer* containerCreate(const TriggerNameSet& definitionNames,
                                 const TriggerNameSet& luaNames) {
    ScriptContainer* container = allocateContainer();
    for (int i = 0; i < kTriggerCount; ++i)
        container->triggers[i] = {definitionNames[i], luaNames[i], CountedRef()};
    return container;
}

// Each trigger gets its own share of the same function; an unset trigger stays empty. The
// installed list is not copied.
ScriptContainer* containerCopy(const ScriptContainer& container) {
    lua_State* L = luaState();
    ScriptContainer* copy = allocateContainer();
    for (int i = 0; i < kTriggerCount; ++i) {
        const Trigger& shared = container.triggers[i];
        copy->triggers[i] = {shared.definitionName, shared.luaName,
                             shareCounted(L, shared.function)};
    }
    return copy;
}

void containerDestroy(ScriptContainer* container) {
    if (lua_State* L = scriptState().lua) {
        // Marks the element stale first, so a script's handle raises instead of reaching the
        // memory freed below.
        staleCachedElement(L, container->element);
        for (const InstalledScript& script : container->installed)
            releaseInstalled(L, script);
    }
    arrayDestroy(container->installed);
    container->~ScriptContainer(); // gives back the triggers' shares
    TRACKED_FREE(container);
}

int containerSetFromDefinition(ScriptContainer& container, PropertyPath& path, uint32_t index) {
    std::string_view key = propertyKey(path, index);
    const char* nameElement = nullptr; // what an unknown name is reported as
    std::string_view name;
    uint32_t textDepth = 0;
    if (key == kScriptsKey) {
        // Without a child key there is no trigger name, so this is treated as no script property.
        if (index + 1 >= path.depth()) return -1;
        nameElement = readPathEntry(path, index + 1);
        name = nameElement;
        textDepth = index + 2;
    } else if (key.size() > kScriptSuffix.size() && key.ends_with(kScriptSuffix)) {
        // The size check keeps a bare "_SCRIPT" out. "INIT_SCRIPT" gives the name "INIT", with its
        // text at the entry right after the key.
        nameElement = key.data();
        name = key.substr(0, key.size() - kScriptSuffix.size());
        textDepth = index + 1;
    } else {
        return -1;
    }
    int trigger = findTrigger(container, name);
    if (trigger < 0) {
        RAISE(ERROR_RECOVERABLE, "%s %s", "Failed to interpret", nameElement);
        return -1;
    }
    const char* text = readPathEntry(path, textDepth);
    lua_State* L = luaState();
    // The script is compiled before the overwrite check, so a compile error leaves the trigger as
    // it was.
    CountedRef compiled = CountedRef::adopt(compileScript(L, text, scriptSite(path, index)));
    CountedRef& function = container.triggers[trigger].function;
    // Unless suppressed, the warning unwinds and the new reference is dropped.
    if (!function.empty()) RAISE(ERROR_WARNING, "Overwriting existing value");
    function = std::move(compiled);
    return trigger;
}

void containerTick(ScriptContainer& container) {
    lua_State* L = luaState();
    uint64_t position = 0;
    while (position < container.installed.count()) {
        InstalledScript& script = container.installed[position];
        // A waiting script only counts down, so its first call comes on the tick after its wait
        // reaches 0.
        if (script.wait > 0) {
            --script.wait;
            ++position;
            continue;
        }
        uint32_t serial = script.serial;
        // The pre-increment makes the first call receive 1 and the last receive duration.
        lua_pushinteger(L, ++script.calls);
        // The call may install, replace or remove entries: the list is read afresh after it.
        callFunction(L, script.function, 1);
        uint64_t now = findSerial(container, serial);
        // Removed by the script itself: its successor has moved into its place.
        if (now == kNotFound) continue;
        const InstalledScript& called = container.installed[now];
        // With duration 3, the third call makes calls 3 and the entry is removed. The next entry
        // then sits at now, so position stays there.
        if (called.calls == called.duration) {
            containerRemoveInstalled(container, now);
            position = now;
        } else {
            position = now + 1;
        }
    }
}

void callTrigger(ScriptContainer& container, int index) {
    // An index outside the trigger set is an engine fault, not a script error.
    if (index < 0 || index >= container.triggerCount) FATAL_BARE();
    const CountedRef& function = container.triggers[index].function;
    if (!function.empty()) callFunction(luaState(), function.id(), 0);
}

void containerAppendInstalled(ScriptContainer& container, InstalledScript script) {
    // A replacement also gets a new serial, so a tick that called the old entry no longer finds it
    // and moves on.
    script.serial = container.nextSerial++;
    arrayAppend(container.installed, script);
}

void containerReplaceInstalled(ScriptContainer& container, uint64_t position,
                               InstalledScript script) {
    // The old entry is copied out first, so its references are released only after the new entry
    // is in place.
    InstalledScript gone = container.installed[position];
    script.serial = container.nextSerial++;
    container.installed[position] = script;
    releaseInstalled(luaState(), gone);
}

void containerRemoveInstalled(ScriptContainer& container, uint64_t position) {
    InstalledScript gone = container.installed[position];
    // Erasing shifts every later entry down by one position.
    arrayErase(container.installed, position, position + 1);
    releaseInstalled(luaState(), gone);
}

} // namespace qm
