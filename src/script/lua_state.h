#pragma once
// The one Lua state of the process: set-up, shutdown and the exit hook.
//
// luaStartup() creates the state and registers everything in a fixed order. The order
// matters to scripts: the base environment that every game starts from is a copy of the
// globals taken half-way, so the globals registered before it (CreateElement, EType,
// AbsPath, ENGINE_VERSION, Window, Storage) are in every game's environment, while those
// registered after it (the stage-level functions, CreateMint, CreatePlayer) are absent
// while definition files load and are copied in by the game loader afterwards.
//
// The globals and element types of other modules come from a LuaSetupPlan: one list of
// registrars per step and one list of element types (with the globals registered between
// them). The engine's own plan is put together by the application (app/lua_setup_plan.h),
// the one place that sees every module; the set-up walks the plan and nothing else.
//
// Registry keys owned here: "0010"/"0011" (name and path of the definition file being run,
// light userdata, set by the definition reader), "0020" (the hand-over table), "0030" (the
// hidden libraries "debug" and "jit"), "0040" (the counts of function references).
#include <lua.hpp>

#include <span>

namespace qm {

struct ElementType;

constexpr const char* kLoadingNameKey = "0010";
constexpr const char* kLoadingPathKey = "0011";
constexpr const char* kHandOverKey = "0020";
constexpr const char* kHiddenLibrariesKey = "0030";
constexpr const char* kReferenceCountsKey = "0040";

constexpr const char* kEngineVersion = "0.1.0";

// Registers globals (or stores references) in the state.
using LuaRegistrar = void (*)(lua_State* L);

// One entry of the element-type list: a type, or a registrar run at that point of the
// order (CreateMint after "menu instance", the Install reference before "script container").
struct LuaSetupItem {
    const ElementType* type = nullptr;
    LuaRegistrar registrar = nullptr;
};

struct LuaSetupPlan {
    std::span<const LuaRegistrar> scriptGlobals{};  // with EType, AbsPath, ENGINE_VERSION
    std::span<const LuaRegistrar> window{};         // the window settings and Window
    std::span<const LuaRegistrar> storage{};        // the "storage" type, its cache, Storage
    std::span<const LuaRegistrar> stageFunctions{}; // LaunchMenu ... CloseAll, SearchObjects...
    std::span<const LuaSetupItem> elementTypes{};   // in registration order
};

// Creates the state with everything of the plan registered. A second start-up while a
// state exists is a fatal error without message.
void luaStartup(const LuaSetupPlan& plan);

// Sets the shutting-down flag (element finalisers do nothing from then on) and closes the
// state; afterwards there is no Lua state.
void luaShutdown();

// The running state; fatal without message when there is none.
lua_State* luaState();

// Installed with setExitHook at start-up: when a Lua function is running at a fatal
// error, prints its traceback and "Active context at the time of error: %s".
void luaExitHook();

// pairs and ipairs that honour __pairs and __ipairs (set-up installs them when the
// library's own do not; see lua_iteration.cpp).
bool libraryHonoursIterationMetamethods(lua_State* L);
void installIterationFunctions(lua_State* L);

} // namespace qm
