/*
 * Decides where Storage keeps a game's saves: saveOwner reduces a base folder to "common" or
 * "games/NAME", chooseInside tests whether that folder is writable, and the answer is cached per
 * owner in ScriptState's savesInside. storageFolder reads the cached choice (making it on first
 * use), while saveFolderPath decides afresh without storing it; both fall back on the game's own
 * folder when the player has no data folder.
 */
#include "script/save_folder.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/platform.h"
#include "script/paths.h"
#include "script/script_state.h"

namespace qm {
namespace {

constexpr const char* kStorageFolder = "storage";
constexpr const char* kDataFolder = "quillmere";
constexpr const char* kHomeDataFolder = "/.local/share";

// An environment variable that names a directory, or "" when unset, empty or relative.
std::string absoluteDirectory(const char* variable) {
    const char* value = std::getenv(variable);
    if (!value || value[0] != platform::kPathSeparator) return {};
    std::string path(value);
    // Trailing separators go, but an all-separator value such as "///" becomes "/" instead of
    // empty.
    while (!path.empty() && path.back() == platform::kPathSeparator)
        path.pop_back();
    return path.empty() ? std::string(1, platform::kPathSeparator) : path;
}

std::vector<std::string> components(const std::string& folder) {
    std::vector<std::string> parts;
    size_t start = 0;
    // The bound includes the size so the last component is read; empty pieces are skipped, so
    // "games//demo/" gives {"games", "demo"}.
    while (start <= folder.size()) {
        size_t end = folder.find_first_of("/\\", start);
        if (end == std::string::npos) end = folder.size();
        if (end > start) parts.push_back(folder.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

bool chooseInside(const std::string& owner) {
    return platform::isWritableDirectory(contentDirectory() + owner);
}

bool savesInside(const std::string& owner) {
    std::map<std::string, bool>& choices = scriptState().savesInside;
    auto known = choices.find(owner);
    if (known != choices.end()) return known->second;
    // The assignment stores the first answer, which holds until chooseSaveFolder decides again.
    return choices[owner] = chooseInside(owner);
}

// The storage folder of owner in the data folder; "" when the player has none.
std::string outsideFolder(const std::string& owner) {
    std::string home = playerDataHome();
    if (home.empty()) return {};
    if (home.back() != platform::kPathSeparator) home += platform::kPathSeparator;
    // With home "/home/p/.local/share" and owner "games/demo" this is
    // "/home/p/.local/share/quillmere/games/demo/storage".
    return home + kDataFolder + platform::kPathSeparator + owner + platform::kPathSeparator +
           kStorageFolder;
}

std::string cleanPath(const std::string& path) {
    std::string clean = std::filesystem::path(path).lexically_normal().string();
    // lexically_normal collapses the doubled separators of the join; the trailing one is dropped
    // unless the path is the root itself.
    if (clean.size() > 1 && clean.back() == platform::kPathSeparator) clean.pop_back();
    return clean;
}

} // namespace

std::string playerDataHome() {
    std::string data = absoluteDirectory("XDG_DATA_HOME");
    if (!data.empty()) return data;
    std::string home = absoluteDirectory("HOME");
    if (home.empty()) return {};
    // A HOME of "/" is cleared so the result is "/.local/share" rather than "//.local/share".
    if (home.size() == 1) home.clear();
    return home + kHomeDataFolder;
}

std::string saveOwner(const std::string& folder) {
    std::vector<std::string> parts = components(folder);
    if (parts.empty()) return {};
    // Anything below common/ is owned by COMMONS, so "common/x" gives "common".
    if (parts[0] == kCommonsFolder) return parts[0];
    if (parts[0] != kGamesFolder || parts.size() < 2 || parts[1] == "." || parts[1] == "..")
        return {};
    return parts[0] + platform::kPathSeparator + parts[1];
}

void chooseSaveFolder(const std::string& folder) {
    std::string owner = saveOwner(folder);
    if (!owner.empty()) scriptState().savesInside[owner] = chooseInside(owner);
}

StorageFolder storageFolder() {
    std::string owner = saveOwner(currentBaseFolder());
    if (!owner.empty() && !savesInside(owner)) {
        std::string outside = outsideFolder(owner);
        if (!outside.empty()) return {outside, true};
    }
    return {resolvePath(kStorageFolder), false};
}

std::string saveFolderPath(const std::string& folder) {
    std::string owner = saveOwner(folder);
    if (!owner.empty() && !chooseInside(owner)) {
        std::string outside = outsideFolder(owner);
        if (!outside.empty()) return cleanPath(outside);
    }
    return cleanPath(contentDirectory() + folder + platform::kPathSeparator + kStorageFolder);
}

} // namespace qm
