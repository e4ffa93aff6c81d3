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

} // namespace

void loadStartupDefinitions() {
    objectRegistryDestroy();
    definitionState().registry.gameRunning = false;

    std::string entry = std::string(kCommonsFolder) + kEntryFile;
    loadEntryPoint(entry.c_str());
    if (!findGameDefinition(kCommonsName))
        FATAL("Failed to find a game object with name %s in %s", kCommonsName, entry.c_str());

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
}

void releaseStartupDefinitions() {
    objectRegistryDestroy();
}

} // namespace qm
