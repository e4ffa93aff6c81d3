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

// The options that take a file name, and where each keeps it.
std::string* fileOption(const char* arg, EngineOptions& options) {
    if (std::strcmp(arg, "--input") == 0) return &options.inputFile;
    if (std::strcmp(arg, "--screenshot") == 0) return &options.screenshot;
    if (std::strcmp(arg, "--memory-log") == 0) return &options.memoryLog;
    if (std::strcmp(arg, "--frame-times") == 0) return &options.frameTimes;
    if (std::strcmp(arg, "--audio-log") == 0) return &options.audioLog;
    if (std::strcmp(arg, "--trace") == 0) return &options.trace;
    return nullptr;
}

} // namespace

bool parseOptions(int argc, const char* const* argv, EngineOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (std::strcmp(arg, "--unpaced") == 0) {
            options.unpaced = true;
        } else if (std::strcmp(arg, "--frames") == 0) {
            if (!parseFrameCount(value, options.frames)) {
                error = "--frames needs a positive frame count";
                return false;
            }
            ++i;
        } else if (std::string* file = fileOption(arg, options)) {
            if (!value || !*value) {
                error = std::string(arg) + " needs a file name";
                return false;
            }
            *file = value;
            ++i;
        } else if (std::strcmp(arg, "--check") == 0) {
            options.check = true;
            // The game name is optional: an argument that is no option is taken as it.
            if (value && std::strncmp(value, "--", 2) != 0) {
                options.checkGame = value;
                ++i;
            }
        } else {
            error = std::string("unknown option ") + arg;
            return false;
        }
    }
    return true;
}

} // namespace qm
