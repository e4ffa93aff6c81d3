#include "script/paths.h"

#include "core/error.h"
#include "platform/platform.h"
#include "script/script_state.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "DEB0AD0640BE68C";

const char* baseFolder() {
    const FolderSettings& folders = scriptState().folders;
    if (folders.loading) return folders.loading->c_str();
    if (folders.activeGame) return folders.activeGame->c_str();
    if (folders.commons) return folders.commons->c_str();
    return "";
}

} // namespace

std::string resolvePath(const char* name) {
    if (!name) FATAL_BARE();
    std::string path = platform::executableDirectory();
    if (path.empty()) FATAL_BARE();
    path += platform::kPathSeparator;
    path += baseFolder();
    path += platform::kPathSeparator;
    path += name;
    return path;
}

std::string directoryOf(const std::string& path) {
    size_t separator = path.find_last_of("/\\");
    if (separator == std::string::npos || separator + 1 < 2) FATAL_BARE();
    return path.substr(0, separator);
}

} // namespace qm
