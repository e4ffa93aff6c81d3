#include "app/options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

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

int readUnpaced(const char*, const char*, EngineOptions& options, std::string&) {
    options.unpaced = true;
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

// The game name is optional: an argument that is no option is taken as it.
int readCheck(const char*, const char* value, EngineOptions& options, std::string&) {
    options.check = true;
    if (!value || std::strncmp(value, "--", 2) == 0) return 0;
    options.checkGame = value;
    return 1;
}

int readNoAtlas(const char*, const char*, EngineOptions& options, std::string&) {
    options.noAtlas = true;
    return 0;
}

int readSaves(const char*, const char*, EngineOptions& options, std::string&) {
    options.saves = true;
    return 0;
}

struct Option {
    const char* name;
    OptionReader read;
};

constexpr Option kOptions[] = {
    {"--frames", readFrames},   {"--unpaced", readUnpaced}, {"--input", readFile},
    {"--screenshot", readFile}, {"--memory-log", readFile}, {"--frame-times", readFile},
    {"--trace", readFile},      {"--audio-log", readFile},  {"--no-atlas", readNoAtlas},
    {"--check", readCheck},     {"--saves", readSaves},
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

bool parseOptions(int argc, const char* const* argv, EngineOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const Option* option = findOption(argv[i]);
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
    return true;
}

} // namespace qm
