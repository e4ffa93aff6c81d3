#pragma once
// The screen a fatal error leaves the engine on in watch mode: the report drawn over the
// dimmed last frame, in the default font (the bundled pictures of COMMONS' DEFAULT_FONT,
// read straight from their files, so a broken COMMONS cannot take the screen with it; a
// glyph whose picture is missing is drawn as a filled cell), wrapped to the window.
//
// It runs on whatever the fatal error left: only the window, the renderer and the watcher
// are used, and it never returns. ESCAPE or closing the window ends the engine with status
// 1, as does the last frame of --frames (after writing --screenshot); the next settled
// edit starts the engine again.
#include <string>
#include <vector>

namespace qm {

struct WatchSession;

// The report as printed; the last presented frame is read from the renderer first.
[[noreturn]] void runErrorScreen(const WatchSession& session, const std::string& report,
                                 const std::string& game);

// The report's lines cut to at most columns characters each: at the last space that fits
// when there is one, else at columns; tabs count as one space.
std::vector<std::string> wrapReport(const std::string& report, size_t columns);

} // namespace qm
