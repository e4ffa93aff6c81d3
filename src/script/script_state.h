#pragma once
// The scripting side of the EngineState: the one Lua state with the references the engine
// keeps in its registry, the element types registered in it, and the three folder
// settings that path resolution reads.
//
// Lifetime: the Lua fields are valid between luaStartup() and luaShutdown(); afterwards
// lua is null and every reference is -2 (none). The folder settings are owned by the
// start-up (COMMONS folder) and the game loader (loading and active game folders); they
// are set and cleared by those callers and only read here.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct lua_State;

namespace qm {

struct ElementType;

// Registry references taken at set-up; -2 means none.
struct LuaReferences {
    int traceback = -2;       // debug.traceback, taken from the hidden "debug" library
    int match = -2;           // string.match, for splitting syntax messages
    int readOnlyRaiser = -2;  // raises "Tried to write read-only field" for argument 2
    int genericPairs = -2;    // __pairs of every element type with a "next" step
    int genericIpairs = -2;   // __ipairs of every element type with a "geti" step
    int install = -2;         // Install of script containers (script_container.h)
    int baseEnvironment = -2; // deep copy of the globals before the stage-level functions
    int stageFunctions = -2;  // the globals registered after the base environment was taken
    int globals = -2;         // the globals table made at set-up
    int storageCache = -2;    // Storage's read cache: key -> {modification time, contents}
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
};

// The scripting part of the engine record.
ScriptState& scriptState();

} // namespace qm
