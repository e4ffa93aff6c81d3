#include "app/engine.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include <SDL.h>

#include "app/frame_loop.h"
#include "app/input_provider.h"
#include "app/input_script.h"
#include "app/options.h"
#include "core/engine_state.h"
#include "core/memory.h"
#include "platform/platform.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "A8F2D6C01E57B39";

void startSdl() {
    // Video brings SDL's keyboard map with it, which key-to-scan-code lookups need.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) FATAL("%s", SDL_GetError());
}

void startup() {
    AppState& app = engine().app;
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    app.consoleAttached = platform::attachConsole();
    installNewHandler();
    startSdl();
    inputReset(app.input);
    app.requests.reserve(8);
    app.running = true;
}

void shutdown() {
    AppState& app = engine().app;
    app.requests.clear();
    app.shuttingDown = true;
    SDL_Quit();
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
    startup();
    runLoop(control);
    shutdown();
    return 0;
}

} // namespace qm
