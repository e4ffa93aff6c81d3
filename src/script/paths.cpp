/*
 * Turns names a game gives into full paths: contentDirectory probes the file system on every call,
 * currentBaseFolder reads the folder settings of ScriptState, and resolvePath joins the two with
 * the name.
 */
#include "script/paths.h"

#include "core/error.h"
#include "platform/platform.h"
#include "script/script_state.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "DEB0AD0640BE68C";

// Where the installed layout keeps the content, from the parent of the executable's folder.
constexpr const char* kInstalledContent = "share/games/quillmere/";

// "/usr/games/" -> "/usr/"; the root stays the root.
std::string parentDirectory(const std::string& directory) {
    // Trailing separators are skipped first, so "/usr/games/" finds the 's' at 9, the separator
    // before it at 4, and keeps "/usr/"; an empty or all-separator text comes back unchanged.
    size_t end = directory.find_last_not_of(platform::kPathSeparator);
    if (end == std::string::npos) return directory;
    size_t separator = directory.rfind(platform::kPathSeparator, end);
    return separator == std::string::npos ? directory : directory.substr(0, separator + 1);
}

} // namespace

std::string contentDirectory() {
    std::string beside = platform::executableDirectory();
    // An empty directory is returned as is, so resolvePath can treat it as failure; when neither
    // layout holds common/, the executable's directory is kept.
    if (beside.empty() || platform::isDirectory(beside + kCommonsFolder)) return beside;
    std::string installed = parentDirectory(beside) + kInstalledContent;
    return platform::isDirectory(installed + kCommonsFolder) ? installed : beside;
}

const char* currentBaseFolder() {
    const FolderSettings& folders = scriptState().folders;
    // The pointer belongs to the setting's string and holds only until that setting changes.
    if (folders.loading) return folders.loading->c_str();
    if (folders.activeGame) return folders.activeGame->c_str();
    if (folders.commons) return folders.commons->c_str();
    return "";
}

std::string resolvePath(const char* name) {
    if (!name) FATAL_BARE();
    std::string path = contentDirectory();
    if (path.empty()) FATAL_BARE();
    path += platform::kPathSeparator;
    path += currentBaseFolder();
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
