#pragma once
// Command-line options for automation. With none given the engine behaves exactly as it
// does when started by a player: paced, until the window is closed.
#include <cstdint>
#include <string>
#include <vector>

namespace qm {

struct EngineOptions {
    uint32_t frames = 0;    // when non-zero, the run ends after frame N
    bool unpaced = false;   // no sleep between frames
    bool noAtlas = false;   // every picture drawn from a texture of its own
    std::string inputFile;  // timed input events to inject; empty for none
    std::string screenshot; // PNG of the last presented frame, written at a normal end
    std::string memoryLog;  // figures after each game close are written here; empty: none
    std::string frameTimes; // each frame's wall and processor ns, input snapshot to present
    std::string trace;      // what each frame of a running game shows (world_trace.h)
    std::string audioLog;   // one line per sound and music event (audio/audio.h)
    bool check = false;     // validate the content instead of running it
    std::string checkGame;  // with check: only the game of this name; empty for all
    bool saves = false;     // print where each game keeps its saves instead of running
    std::string game;       // the GAME object launched at once over MAIN_MENU; empty: none
    std::string gameFolder; // a game folder outside games/, registered first and launched
                            // (or, with check, checked); empty: none
    bool watch = false;     // relaunch on changed files, errors shown instead of fatal
    bool help = false;      // print the options and exit
    bool version = false;   // print the version and exit
};

// The engine's version, as the package gives it.
constexpr const char* kVersion = "0.1.0";

constexpr const char* kUsage =
    "usage: quillmere [--frames N] [--unpaced] [--input FILE] [--screenshot FILE]"
    " [--memory-log FILE]\n"
    "                [--frame-times FILE] [--trace FILE] [--audio-log FILE]\n"
    "                [--no-atlas] [--watch] [--game NAME | DIR]\n"
    "       quillmere --check [GAME | DIR]\n"
    "       quillmere --saves\n"
    "       quillmere --help | --version";

// False (with the offending argument described in error) for an unknown option or a bad
// value; the caller prints the usage line and exits with status 2.
bool parseOptions(int argc, const char* const* argv, EngineOptions& options, std::string& error);

// Every option parseOptions accepts, as typed ("--frames", ...), in the usage line's order.
std::vector<std::string> optionNames();

// The text --help prints: the usage line, then each option with its one-line description.
std::string helpText();

} // namespace qm
