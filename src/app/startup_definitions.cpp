#include "app/startup_definitions.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/error.h"
#include "defs/definition_state.h"
#include "defs/registry.h"
#include "platform/platform.h"
#include "script/paths.h"
#include "world/game_definition.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "31978BF2951490F";

constexpr const char* kEntryFile = "/main.txt";
constexpr const char* kCommonsName = "COMMONS";

// Reads the entry file of a game folder outside games/; the name of its first GAME object.
std::string loadGameFolder(const std::string& folder) {
    std::string way = platform::relativePath(folder, contentDirectory());
    if (way.empty()) FATAL("Failed to open %s directory%s", folder.c_str(), "");
    ObjectList& games = globalObjects(CONCRETE_GAME);
    uint64_t before = games.count;
    std::string entry = way + kEntryFile;
    loadEntryPoint(entry.c_str());
    if (games.count == before) return "";
    const GameObject& first = objectAt(games, before);
    return first.name ? first.name : "";
}

} // namespace

std::string loadStartupDefinitions(const std::string& gameFolder) {
    objectRegistryDestroy();
    definitionState().registry.gameRunning = false;

    std::string entry = std::string(kCommonsFolder) + kEntryFile;
    loadEntryPoint(entry.c_str());
    if (!findGameDefinition(kCommonsName))
        FATAL("Failed to find a game object with name %s in %s", kCommonsName, entry.c_str());

    std::string folderGame = gameFolder.empty() ? "" : loadGameFolder(gameFolder);

    std::string games = resolvePath(kGamesFolder);
    std::vector<std::string> names;
    switch (platform::listDirectories(games, names)) {
    case platform::ListResult::Ok:
        break;
    case platform::ListResult::NotFound:
        FATAL("Failed to open %s directory%s", kGamesFolder, ": Directory does not exist");
        break;
    case platform::ListResult::Failed:
        FATAL("Failed to open %s directory%s", kGamesFolder, "");
        break;
    }
    // The file system's listing order would decide which of two games with the same name
    // wins and the order games load in; bytewise order does not depend on it.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        entry = std::string(kGamesFolder) + "/" + name + kEntryFile;
        loadEntryPoint(entry.c_str());
    }
    return folderGame;
}

void releaseStartupDefinitions() {
    objectRegistryDestroy();
}

} // namespace qm
