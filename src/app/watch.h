#pragma once
// The engine's --watch: an author's edits reach the running engine without a restart by
// hand, and a fatal error shows on screen instead of ending the engine.
//
// The files followed are those of common/, of every folder under games/ and of the game
// folder given on the command line, each tree but its storage folder (a save is no edit).
// Once an edit has settled (folder_watcher.h), at the end of the frame:
//  - a file of the running game: the game is closed as CloseSelf() without results would
//    close it and launched again in its place;
//  - a file of common/, or a game's entry file: every stage is closed (EXIT triggers run)
//    and the engine starts again from its beginning in a fresh process image (the same
//    process, its output streams and command line), so COMMONS and the entry files are read
//    as start-up reads them; MAIN_MENU is pushed, with the running game launched over it
//    again when it was its own entry file that changed.
// A fatal error, reported as always, then leaves the engine on the error screen
// (error_screen.h) until the next settled edit, which starts the engine again with the
// game that was running; ESCAPE there ends the engine with status 1.
//
// A start that follows another carries the frame count on (so --frames and --input keep
// counting) and the game to launch, in two environment entries read once and cleared.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/folder_watcher.h"

namespace qm {

struct LoopControl;

// How long nothing must happen before edits count: a fifth of a second.
constexpr int64_t kWatchSettleNs = 200000000;

struct WatchSession {
    std::unique_ptr<platform::FolderWatcher> watcher; // null: running without reloading
    std::vector<std::string> arguments;               // the command line, to start again
    std::string commonsFolder;                        // canonical path of common/
    std::vector<std::string> gameFolders;             // canonical paths followed for games
    const LoopControl* control = nullptr;             // the loop's automation settings
    std::string screenshot;                           // --screenshot file, or ""
    std::string intendedGame;                         // the game this start launches, or ""
    bool restartPending = false;                      // the loop ended to start again
    std::string restartGame;                          // the game to launch after it, or ""
    bool showingError = false;                        // the error screen is up
};

// Follows the folders, taps standard error and makes a fatal error lead to the error
// screen; when a folder cannot be followed, one warning, and the engine runs as without
// --watch. gameFolder is the one
// given on the command line, or "".
void watchStart(WatchSession& session, const std::string& gameFolder);
// The end of a frame: acts on the edits that have settled.
void watchAfterFrame(WatchSession& session);
// Starts the engine again with the game to launch ("" for none; null: as the command line
// says); returns only on failure, after reporting it.
void watchRestart(const WatchSession& session, const std::string* game);

// What a previous start handed on: applied to the frame counter and the input script, and
// the game to launch (game is left alone when the previous start named none). False when
// this start follows none.
bool watchResume(const LoopControl& control, std::optional<std::string>& game);

} // namespace qm
