#include "app/watch.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app_state.h"
#include "app/error_screen.h"
#include "app/frame_loop.h"
#include "app/input_script.h"
#include "core/error.h"
#include "platform/error_tap.h"
#include "platform/platform.h"
#include "script/paths.h"
#include "world/game_definition.h"
#include "world/game_instance.h"
#include "world/world.h"

namespace qm {
namespace {

constexpr const char* kResumeFrame = "QUILLMERE_RESUME_FRAME";
constexpr const char* kResumeGame = "QUILLMERE_RESUME_GAME";
constexpr const char* kStorageFolder = "storage";
constexpr const char* kEntryFile = "/main.txt";
constexpr const char* kReportStart = "ERROR ";

// Definition files, scripts, pictures, and maps and tilesets in their JSON forms.
const std::vector<std::string> kWatchedExtensions = {".txt", ".lua", ".png",
                                                     ".tmj", ".tsj", ".json"};

bool isUnder(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

// The folders whose files are followed: common/, each folder under games/, the command
// line's game folder.
std::vector<std::string> followedFolders(const std::string& gameFolder) {
    std::string content = contentDirectory();
    std::vector<std::string> folders = {content + kCommonsFolder};
    std::vector<std::string> games;
    if (platform::listDirectories(content + kGamesFolder, games) == platform::ListResult::Ok) {
        for (const std::string& name : games)
            folders.push_back(content + kGamesFolder + "/" + name);
    }
    if (!gameFolder.empty()) folders.push_back(gameFolder);
    for (std::string& folder : folders)
        folder = platform::canonicalPath(folder);
    return folders;
}

// The running game's name and canonical folder, or empty ones.
void runningGame(std::string& name, std::string& folder) {
    const GameInstance* game = activeGame();
    if (!game || !game->definition) return;
    name = game->definition->name;
    folder = platform::canonicalPath(contentDirectory() + game->definition->directory);
}

bool isEntryFile(const WatchSession& session, const std::string& path) {
    for (const std::string& folder : session.gameFolders) {
        if (path == folder + kEntryFile) return true;
    }
    return false;
}

// A fatal error in watch mode: the report was printed; show it and wait for an edit. A
// fault of the error screen itself ends the engine as a fatal error always does.
void showFatalError(int status) {
    WatchSession* session = appState().watch;
    if (!session || session->showingError) defaultTerminator()(status);
    session->showingError = true;
    std::string name, folder;
    runningGame(name, folder);
    if (name.empty()) name = session->intendedGame;
    runErrorScreen(*session, platform::tappedSince(kReportStart), name);
}

} // namespace

void watchStart(WatchSession& session, const std::string& gameFolder) {
    // What scripts print is seen as it happens, even when the output goes to a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::vector<std::string> folders = followedFolders(gameFolder);
    session.commonsFolder = folders.front();
    session.gameFolders.assign(folders.begin() + 1, folders.end());
    session.watcher = std::make_unique<platform::FolderWatcher>(kWatchedExtensions);
    for (const std::string& folder : folders) {
        std::string error;
        if (session.watcher->watchTree(folder, kStorageFolder, error)) continue;
        // No edit could ever leave an error screen: errors end the engine as always.
        std::fprintf(stderr, "warning: cannot watch %s\n", error.c_str());
        session.watcher.reset();
        return;
    }
    platform::tapStandardError();
    setTerminator(showFatalError);
}

void watchAfterFrame(WatchSession& session) {
    if (!session.watcher) return;
    int64_t now = platform::monotonicNanoseconds();
    session.watcher->collect(now);
    std::vector<std::string> changed = session.watcher->takeSettled(now, kWatchSettleNs);
    if (changed.empty()) return;
    std::string name, folder;
    runningGame(name, folder);
    bool restart = false, relaunch = false;
    for (const std::string& path : changed) {
        if (isUnder(path, session.commonsFolder) || isEntryFile(session, path)) {
            restart = true;
            if (!folder.empty() && path == folder + kEntryFile) session.restartGame = name;
        } else if (!folder.empty() && isUnder(path, folder)) {
            relaunch = true;
        }
    }
    if (restart) {
        session.restartPending = true;
        closeRemainingStages();
    } else if (relaunch) {
        relaunchGame(name.c_str());
    }
}

void watchRestart(const WatchSession& session, const std::string* game) {
    std::vector<std::pair<std::string, std::string>> handOver = {
        {kResumeFrame, std::to_string(appState().frameCounter)}};
    if (game) handOver.emplace_back(kResumeGame, *game);
    platform::restartProcess(session.arguments, handOver);
    std::fprintf(stderr, "quillmere: cannot start again: %s\n", std::strerror(errno));
}

bool watchResume(const LoopControl& control, std::optional<std::string>& game) {
    const char* frame = std::getenv(kResumeFrame);
    const char* name = std::getenv(kResumeGame);
    if (!frame) return false;
    uint32_t counter = static_cast<uint32_t>(std::strtoul(frame, nullptr, 10));
    appState().frameCounter = counter;
    if (control.script) {
        InputScript& script = *control.script;
        while (script.next < script.steps.size() && script.steps[script.next].frame <= counter)
            ++script.next;
    }
    if (name) game = name;
    unsetenv(kResumeFrame);
    unsetenv(kResumeGame);
    return true;
}

} // namespace qm
