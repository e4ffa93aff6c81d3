/*
 * Implements the shared harness: fatal reports become a thrown FatalEnd, the engine starts on
 * dummy drivers, and inputs go to a per-process file. After a fatal end, resetAfterFatal clears
 * the error and loading state, and the Lua state is then either rebuilt or emptied.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/lua_setup_plan.h"
#include "app/object_kinds.h"
#include "core/error.h"
#include "core/text_buffer.h"
#include "defs/lua_definitions.h"
#include "defs/registry.h"
#include "gfx/canvas.h"
#include "gfx/window.h"
#include "script/lua_state.h"
#include "script/script_state.h"
#include "world/world_setup.h"

namespace qm::fuzz {

void installFatalReturn() {
    setTerminator([](int) { throw FatalEnd{}; });
    stderr = std::fopen("/dev/null", "w");
}

void startEngine() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    drawingPoolsCreate(drawingPoolSlotSizes());
    scratchBuffersCreate();
    graphicsStartup();
    registerObjectKinds();
    registerWorld();
}

std::string writeInput(const uint8_t* data, size_t size, const char* extension) {
    // The process id in the name keeps parallel fuzzer processes from overwriting each other's
    // input.
    std::string path = "/tmp/qm-fuzz-" + std::to_string(getpid()) + "." + extension;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return {};
    bool written = std::fwrite(data, 1, size, file) == size;
    // fclose runs even after a short write, so the file is always closed; either failure yields an
    // empty path.
    written = std::fclose(file) == 0 && written;
    return written ? path : std::string();
}

void rebuildLuaState() {
    if (scriptState().lua) luaShutdown();
    // Cleared before the new state starts, so it does not begin marked as shutting down.
    scriptState().shuttingDown = false;
    luaStartup(engineSetupPlan());
}

void recoverLuaState() {
    lua_State* L = scriptState().lua;
    lua_Debug running;
    // lua_getstack succeeds only when a level-0 frame exists, meaning a Lua function was mid-call;
    // a missing state is rebuilt as well.
    if (!L || lua_getstack(L, 0, &running)) {
        rebuildLuaState();
    } else {
        lua_settop(L, 0);
    }
}

void resetAfterFatal() {
    ErrorState& errors = errorState();
    // Frames close however they are left: one still open is a finding, not state to reset.
    if (errors.depth != 0) __builtin_trap();
    errors.unwindClass = 0;
    resetDefinitionLoading();
    objectRegistryDestroy();
}

} // namespace qm::fuzz
