#include "app/engine.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <SDL.h>

#include "app/app_state.h"
#include "app/check.h"
#include "app/frame_loop.h"
#include "app/input_provider.h"
#include "app/input_script.h"
#include "app/lua_setup_plan.h"
#include "app/memory_log.h"
#include "app/object_kinds.h"
#include "app/options.h"
#include "app/startup_definitions.h"
#include "app/watch.h"
#include "audio/audio.h"
#include "core/drawing_pools.h"
#include "core/memory.h"
#include "core/text_buffer.h"
#include "defs/definition_state.h"
#include "gfx/canvas.h"
#include "gfx/screenshot.h"
#include "gfx/window.h"
#include "menu/menu_instance.h"
#include "platform/output_file.h"
#include "platform/platform.h"
#include "script/lua_state.h"
#include "script/paths.h"
#include "script/script_state.h"
#include "script/storage.h"
#include "world/game_definition.h"
#include "world/game_instance.h"
#include "world/game_loading.h"
#include "world/world_setup.h"
#include "world/world_trace.h"

namespace qm {
namespace {

// The files the automation options write. Every failure is reported as "quillmere: cannot
// write FILE: REASON" and makes the exit status 1. A file the run writes into as it goes
// that cannot even be created stops the engine before it starts; a write that fails later
// (a full disk) leaves the run to its end, where the report comes.
struct RunOutputs {
    platform::OutputFile screenshot, memoryLog, frameTimes, trace, audioLog;
    FrameCapture capture;
    std::vector<FrameTime> times;
    WorldTrace worldTrace;

    // Creates the files written while the engine runs and hooks them up; false after
    // reporting the first that cannot be created.
    bool open(const EngineOptions& options, LoopControl& control) {
        const std::pair<const std::string*, platform::OutputFile*> files[] = {
            {&options.memoryLog, &memoryLog},
            {&options.frameTimes, &frameTimes},
            {&options.trace, &trace},
            {&options.audioLog, &audioLog},
        };
        for (const auto& [path, file] : files) {
            if (path->empty() || file->open(*path)) continue;
            reportFailure(*file);
            return false;
        }
        if (memoryLog.isOpen()) memoryLogStart(memoryLog);
        if (frameTimes.isOpen()) control.frameTimes = &times;
        if (trace.isOpen()) {
            worldTrace.file = &trace;
            control.trace = &worldTrace;
        }
        if (!options.screenshot.empty()) control.capture = &capture;
        if (audioLog.isOpen()) audioState().log = &audioLog;
        return true;
    }

    // Writes what was kept for the end (the screenshot, the frame times) and closes every
    // file; false when any failed, each reported.
    bool finish(const EngineOptions& options) {
        if (!options.screenshot.empty() && screenshot.open(options.screenshot))
            writeCapture(capture, screenshot);
        memoryLogStop();
        for (const FrameTime& t : times)
            frameTimes.print("%lld %lld\n", static_cast<long long>(t.wallNs),
                             static_cast<long long>(t.cpuNs));
        bool ok = true;
        for (platform::OutputFile* file :
             {&screenshot, &memoryLog, &frameTimes, &trace, &audioLog}) {
            if (file->close()) continue;
            reportFailure(*file);
            ok = false;
        }
        return ok;
    }

    static void reportFailure(const platform::OutputFile& file) {
        std::fprintf(stderr, "quillmere: cannot write %s: %s\n", file.path().c_str(),
                     std::strerror(file.error()));
    }
};

// Start-up in its fixed order: the window exists before the Lua state, and both before
// any definition is read. Returns the name of the game folder's GAME object ("" for none).
std::string startup(const std::string& gameFolder) {
    AppState& app = appState();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    app.consoleAttached = platform::attachConsole();
    platform::keepFreedMemory();
    installNewHandler();
    drawingPoolsCreate(drawingPoolSlotSizes());
    scratchBuffersCreate();
    setExitHook(luaExitHook);
    graphicsStartup();
    audioStartup();
    padsStartup(app.pads, contentDirectory());
    luaStartup(engineSetupPlan());
    registerObjectKinds();
    app.dropStorageCache = clearStorageCache;
    registerWorld();
    std::string folderGame = loadStartupDefinitions(gameFolder);
    loadCommons();
    inputReset(app.input);
    stagesCreate();
    registerMenus();
    return folderGame;
}

void shutdown() {
    AppState& app = appState();
    stagesDestroy();
    releaseStartupDefinitions();
    checkLoadingListsEmpty();
    luaShutdown();
    padsShutdown(app.pads);
    audioShutdown();
    graphicsShutdown();
    scratchBuffersDestroy();
    drawingPoolsDestroy();
    if (app.consoleAttached) platform::freeConsole();
}

// The runs that only answer: --help and --version print on standard output.
bool answerAndExit(const EngineOptions& options) {
    if (options.help)
        std::fputs(helpText().c_str(), stdout);
    else if (options.version)
        std::printf("quillmere %s\n", kVersion);
    else
        return false;
    std::fflush(stdout);
    return true;
}

// A game named on the command line that start-up did not find: reported as --check reports
// it. The name is a GAME object's other than COMMONS.
bool gameMissing(const std::string& name) {
    if (name.empty() || (name != "COMMONS" && findGameDefinition(name.c_str()))) return false;
    std::fprintf(stderr, "quillmere: no game named %s\n", name.c_str());
    return true;
}

bool folderMissing(const std::string& folder) {
    if (folder.empty() || platform::isDirectory(folder)) return false;
    std::fprintf(stderr, "quillmere: no game folder %s\n", folder.c_str());
    return true;
}

} // namespace

int runEngine(int argc, char** argv) {
    EngineOptions options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "quillmere: %s\n%s\n", error.c_str(), kUsage);
        return 2;
    }
    if (answerAndExit(options)) return 0;
    if (folderMissing(options.gameFolder)) return 2;
    SdlInput sdlInput;
    std::unique_ptr<InputScript> script;
    LoopControl control;
    control.provider = &sdlInput;
    control.closeAtFrame = options.frames;
    control.unpaced = options.unpaced;
    graphicsState().atlas.disabled = options.noAtlas;
    if (!options.inputFile.empty()) {
        script = std::make_unique<InputScript>();
        inputScriptLoad(*script, options.inputFile);
        control.script = script.get();
        // SDL drops pad input while no window of the program has the keyboard focus, and a
        // window on the dummy driver never gets it: scripted pads play at a focused window.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        control.provider = &script->state;
    }
    if (options.check || options.saves) {
        // Textures and sounds still load on the dummy drivers; nothing is shown or heard.
        // Definition scripts run, but checking a game must leave the player's saves as they were.
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        scriptState().storageReadOnly = true;
        definitionState().warnDuplicates = options.check;
        std::string folderGame = startup(options.gameFolder);
        int status = 0;
        if (options.check)
            status = checkGames(options.gameFolder.empty() ? options.checkGame : folderGame);
        else
            printSaveFolders();
        shutdown();
        return status;
    }
    RunOutputs outputs;
    if (!outputs.open(options, control)) return 1;
    WatchSession watch;
    std::optional<std::string> resumedGame;
    if (options.watch) {
        watch.arguments.assign(argv, argv + argc);
        watch.control = &control;
        watch.screenshot = options.screenshot;
        watchResume(control, resumedGame);
        watch.intendedGame = resumedGame.value_or(options.game);
        appState().watch = &watch;
        watchStart(watch, options.gameFolder);
    }
    std::string launched = startup(options.gameFolder);
    if (options.gameFolder.empty()) launched = options.game;
    if (resumedGame) {
        launched = *resumedGame;
        // After an edit the game may be gone or renamed; MAIN_MENU alone then.
        if (!launched.empty() && !findGameDefinition(launched.c_str())) launched.clear();
    }
    watch.intendedGame = launched;
    if (gameMissing(launched)) {
        shutdown();
        return 2;
    }
    pushStage(STAGE_MENU, "MAIN_MENU");
    if (!launched.empty()) pushStage(STAGE_GAME, launched.c_str());
    runLoop(control);
    bool written = outputs.finish(options);
    // The script's pads leave before SDL's joysticks shut down.
    if (script) virtualPadsUnplugAll(script->pads);
    shutdown();
    if (watch.restartPending) {
        watchRestart(watch, &watch.restartGame);
        return 1;
    }
    return written ? 0 : 1;
}

} // namespace qm
