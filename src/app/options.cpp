#include "app/options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace qm {
namespace {

bool parseFrameCount(const char* text, uint32_t& frames) {
    if (!text || *text < '0' || *text > '9') return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || value == 0 || value > UINT32_MAX) return false;
    frames = static_cast<uint32_t>(value);
    return true;
}

// Reads one option from its value (the next argument, or null after the last); returns how
// many arguments after the option it took, or -1 with error set.
using OptionReader = int (*)(const char* name, const char* value, EngineOptions& options,
                             std::string& error);

int readFrames(const char*, const char* value, EngineOptions& options, std::string& error) {
    if (parseFrameCount(value, options.frames)) return 1;
    error = "--frames needs a positive frame count";
    return -1;
}

// The options that take nothing, and the switch each turns on.
bool& flagOf(const char* name, EngineOptions& options) {
    if (std::strcmp(name, "--unpaced") == 0) return options.unpaced;
    if (std::strcmp(name, "--no-atlas") == 0) return options.noAtlas;
    if (std::strcmp(name, "--saves") == 0) return options.saves;
    if (std::strcmp(name, "--watch") == 0) return options.watch;
    if (std::strcmp(name, "--help") == 0) return options.help;
    return options.version;
}

int readFlag(const char* name, const char*, EngineOptions& options, std::string&) {
    flagOf(name, options) = true;
    return 0;
}

// The options that take a file name, and where each keeps it.
std::string& fileOf(const char* name, EngineOptions& options) {
    if (std::strcmp(name, "--input") == 0) return options.inputFile;
    if (std::strcmp(name, "--screenshot") == 0) return options.screenshot;
    if (std::strcmp(name, "--memory-log") == 0) return options.memoryLog;
    if (std::strcmp(name, "--frame-times") == 0) return options.frameTimes;
    if (std::strcmp(name, "--audio-log") == 0) return options.audioLog;
    return options.trace;
}

int readFile(const char* name, const char* value, EngineOptions& options, std::string& error) {
    if (value && *value) {
        fileOf(name, options) = value;
        return 1;
    }
    error = std::string(name) + " needs a file name";
    return -1;
}

// A game folder is named by a path: an existing folder, or anything with a separator in
// it (a folder that turns out missing is then reported as one); a plain word is a name.
bool namesGameFolder(const char* argument) {
    return std::strchr(argument, '/') || platform::isDirectory(argument);
}

// The game is optional: an argument that is no option is taken as it.
int readCheck(const char*, const char* value, EngineOptions& options, std::string&) {
    options.check = true;
    if (!value || std::strncmp(value, "--", 2) == 0) return 0;
    if (namesGameFolder(value))
        options.gameFolder = value;
    else
        options.checkGame = value;
    return 1;
}

int readGame(const char*, const char* value, EngineOptions& options, std::string& error) {
    if (value && *value && std::strncmp(value, "--", 2) != 0) {
        options.game = value;
        return 1;
    }
    error = "--game needs a game name";
    return -1;
}

struct Option {
    const char* name;
    OptionReader read;
    const char* value;       // what follows the option in --help, "" for nothing
    const char* description; // its line in --help
};

constexpr Option kOptions[] = {
    {"--frames", readFrames, "N", "run N frames, then close every stage and end"},
    {"--unpaced", readFlag, "", "no sleep between frames"},
    {"--input", readFile, "FILE", "inject the timed input events of FILE"},
    {"--screenshot", readFile, "FILE", "write the last presented frame to FILE as a PNG"},
    {"--memory-log", readFile, "FILE", "append memory figures to FILE after each game closes"},
    {"--frame-times", readFile, "FILE", "write each frame's wall and processor time to FILE"},
    {"--trace", readFile, "FILE", "write what each frame of the running game shows to FILE"},
    {"--audio-log", readFile, "FILE", "write one line per sound and music event to FILE"},
    {"--no-atlas", readFlag, "", "draw every picture from a texture of its own"},
    {"--watch", readFlag, "", "follow edits: relaunch the game, show errors on screen"},
    {"--game", readGame, "NAME", "launch the game NAME at once over MAIN_MENU"},
    {"--check", readCheck, "[GAME | DIR]", "validate COMMONS and the games, then exit"},
    {"--saves", readFlag, "", "print where each game keeps its saves, then exit"},
    {"--help", readFlag, "", "print this list and exit"},
    {"--version", readFlag, "", "print the version and exit"},
};

const Option* findOption(const char* arg) {
    for (const Option& option : kOptions) {
        if (std::strcmp(arg, option.name) == 0) return &option;
    }
    return nullptr;
}

} // namespace

std::vector<std::string> optionNames() {
    std::vector<std::string> names;
    for (const Option& option : kOptions)
        names.emplace_back(option.name);
    return names;
}

namespace {

// One line of --help: the option as typed, then its description from the 26th column.
std::string helpLine(std::string head, const char* description) {
    head.resize(head.size() < 25 ? 25 : head.size() + 1, ' ');
    return head + description + "\n";
}

} // namespace

std::string helpText() {
    std::string text = std::string(kUsage) + "\n\n";
    text += helpLine("  DIR", "run the game folder DIR, wherever it lies");
    for (const Option& option : kOptions) {
        std::string head = std::string("  ") + option.name;
        if (*option.value) head += std::string(" ") + option.value;
        text += helpLine(head, option.description);
    }
    return text;
}

bool parseOptions(int argc, const char* const* argv, EngineOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const Option* option = findOption(argv[i]);
        if (!option && std::strncmp(argv[i], "--", 2) != 0 && options.gameFolder.empty() &&
            options.checkGame.empty()) {
            options.gameFolder = argv[i];
            continue;
        }
        if (!option) {
            error = std::string("unknown option ") + argv[i];
            return false;
        }
        int taken =
            option->read(option->name, i + 1 < argc ? argv[i + 1] : nullptr, options, error);
        if (taken < 0) return false;
        i += taken;
    }
    if (options.check && options.saves) {
        error = "--check and --saves are separate runs";
        return false;
    }
    if (!options.game.empty() && !options.gameFolder.empty()) {
        error = "--game and a game folder are separate runs";
        return false;
    }
    return true;
}

} // namespace qm
