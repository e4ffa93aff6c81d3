#include "app/engine.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "app/app_state.h"
#include "app/check.h"
#include "app/frame_loop.h"
#include "app/input_provider.h"
#include "app/input_script.h"
#include "app/memory_log.h"
#include "app/lua_setup_plan.h"
#include "app/object_kinds.h"
#include "app/options.h"
#include "app/startup_definitions.h"
#include "core/drawing_pools.h"
#include "core/memory.h"
#include "core/text_buffer.h"
#include "gfx/canvas.h"
#include "gfx/screenshot.h"
#include "gfx/window.h"
#include "menu/menu_instance.h"
#include "platform/platform.h"
#include "script/lua_state.h"
#include "script/storage.h"
#include "world/game_loading.h"
#include "world/world_setup.h"
#include "world/world_trace.h"

namespace qm {
namespace {

// The benchmark's files: frame times (wall-clock and processor nanoseconds per line) and
// the world trace, each null when not asked for.
struct BenchFiles {
    std::vector<FrameTime> frameTimes;
    WorldTrace trace;
    std::FILE* timesFile = nullptr;

    ~BenchFiles() {
        for (const FrameTime& t : frameTimes)
            std::fprintf(timesFile, "%lld %lld\n", static_cast<long long>(t.wallNs),
                         static_cast<long long>(t.cpuNs));
        if (timesFile) std::fclose(timesFile);
        if (trace.file) std::fclose(trace.file);
    }
    // False (with the file named in error) when a file cannot be created.
    bool open(const EngineOptions& options, LoopControl& control, std::string& error) {
        if (!options.frameTimes.empty()) {
            timesFile = std::fopen(options.frameTimes.c_str(), "w");
            if (!timesFile) error = options.frameTimes;
            control.frameTimes = &frameTimes;
        }
        if (!options.trace.empty()) {
            trace.file = std::fopen(options.trace.c_str(), "w");
            if (!trace.file) error = options.trace;
            control.trace = &trace;
        }
        return error.empty();
    }
};

// Start-up in its fixed order: the window exists before the Lua state, and both before
// any definition is read.
void startup() {
    AppState& app = appState();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    app.consoleAttached = platform::attachConsole();
    platform::keepFreedMemory();
    installNewHandler();
    createDrawingPools(drawingPoolSlotSizes());
    createScratchBuffers();
    setExitHook(luaExitHook);
    graphicsStartup();
    luaStartup(engineSetupPlan());
    registerObjectKinds();
    app.dropStorageCache = clearStorageCache;
    registerWorld();
    loadStartupDefinitions();
    loadCommons();
    inputReset(app.input);
    stagesCreate();
    registerMenus();
}

void shutdown() {
    AppState& app = appState();
    stagesDestroy();
    releaseStartupDefinitions();
    checkLoadingListsEmpty();
    luaShutdown();
    graphicsShutdown();
    destroyScratchBuffers();
    destroyDrawingPools();
    if (app.consoleAttached) platform::freeConsole();
}

} // namespace

int runEngine(int argc, char** argv) {
    EngineOptions options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "quillmere: %s\n%s\n", error.c_str(), kUsage);
        return 2;
    }
    SdlInput sdlInput;
    std::unique_ptr<InputScript> script;
    LoopControl control;
    control.provider = &sdlInput;
    control.closeAtFrame = options.frames;
    control.unpaced = options.unpaced;
    if (!options.inputFile.empty()) {
        script = std::make_unique<InputScript>();
        inputScriptLoad(*script, options.inputFile);
        control.script = script.get();
        control.provider = &script->state;
    }
    if (options.check) {
        // Textures still load on the dummy driver; nothing is shown.
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        startup();
        int status = checkGames(options.checkGame);
        shutdown();
        return status;
    }
    FrameCapture capture;
    if (!options.screenshot.empty()) control.capture = &capture;
    if (!options.memoryLog.empty() && !memoryLogOpen(options.memoryLog)) {
        std::fprintf(stderr, "quillmere: cannot write %s\n", options.memoryLog.c_str());
        return 2;
    }
    BenchFiles bench;
    if (!bench.open(options, control, error)) {
        std::fprintf(stderr, "quillmere: cannot write %s\n", error.c_str());
        return 2;
    }
    startup();
    pushStage(STAGE_MENU, "MAIN_MENU");
    runLoop(control);
    if (control.capture) writeCapture(capture, options.screenshot);
    memoryLogClose();
    shutdown();
    return 0;
}

} // namespace qm
