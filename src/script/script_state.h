#pragma once
// The scripting side of the EngineState: the one Lua state with the references the engine
// keeps in its registry, the element types registered in it, and the three folder
// settings that path resolution reads.
//
// Lifetime: the Lua fields are valid between luaStartup() and luaShutdown(); afterwards
// lua is null and every reference is empty. The folder settings are owned by the
// start-up (COMMONS folder) and the game loader (loading and active game folders); they
// are set and cleared by those callers and only read here.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "script/registry_ref.h"

namespace qm {

struct ElementType;

// Registry references taken at set-up; empty before it.
struct LuaReferences {
    RegistryRef traceback;       // debug.traceback, taken from the hidden "debug" library
    RegistryRef match;           // string.match, for splitting syntax messages
    RegistryRef readOnlyRaiser;  // raises "Tried to write read-only field" for argument 2
    RegistryRef genericPairs;    // __pairs of every element type with a "next" step
    RegistryRef genericIpairs;   // __ipairs of every element type with a "geti" step
    RegistryRef install;         // Install of script containers (script_container.h)
    RegistryRef baseEnvironment; // deep copy of the globals before the stage-level functions
    RegistryRef stageFunctions;  // the globals registered after the base environment was taken
    RegistryRef globals;         // the globals table made at set-up
    RegistryRef storageCache;    // Storage's read cache: key -> {modification time, contents}
};

// Folders relative to the executable's directory, without a trailing separator.
struct FolderSettings {
    std::optional<std::string> loading;    // while the game loader creates a game's objects
    std::optional<std::string> activeGame; // the running game's directory
    std::optional<std::string> commons;    // the COMMONS directory, set once at start
};

struct ScriptState {
    lua_State* lua = nullptr;              // null before start-up and after shutdown
    LuaReferences refs;                    // what the engine keeps in the registry
    std::vector<const ElementType*> types; // registered element types, in order
    FolderSettings folders;                // the base folders of path resolution
    bool shuttingDown = false;             // set just before the state is closed
    uint32_t generation = 0;               // start-ups so far: which state a reference is of
    bool storageReadOnly = false;          // Storage writes and deletes touch no file
                                           // (a content check must not change saves)
    // Per save owner ("common", "games/NAME"): whether its saves stay inside its folder
    // (save_folder.h), chosen when it launches.
    std::map<std::string, bool> savesInside;
    // Script text compiled from a definition -> where it was written ("file,line: KEY"): a
    // run-time error in a function of that chunk names the place. Text is what Lua gives as
    // a string chunk's source; the first place a text was written keeps it.
    std::map<std::string, std::string, std::less<>> chunkSites;
};

// The scripting part of the engine record.
ScriptState& scriptState();

} // namespace qm
