#include "app/check.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "defs/registry.h"
#include "script/save_folder.h"
#include "world/game_definition.h"
#include "world/game_instance.h"

namespace qm {
namespace {

constexpr const char* kCommonsName = "COMMONS";

// The duplicate names found while the set just checked was registered, then its ok line.
void printOk(const char* name) {
    for (const std::string& warning : takeDuplicateWarnings())
        std::fprintf(stderr, "%s\n", warning.c_str());
    std::fflush(stderr);
    std::printf("ok %s\n", name);
    std::fflush(stdout);
}

// The entry GAME objects other than COMMONS, in the order their folders were loaded.
bool isGame(const GameObject& object, uint64_t index) {
    return !(index == 0 && object.name && std::strcmp(object.name, kCommonsName) == 0);
}

void checkGame(GameDefinition& definition) {
    GameInstance* game = gameLaunch(definition, false);
    gameBuildAllGrids(*game);
    gameTearDown(*game);
}

} // namespace

int checkGames(const std::string& only) {
    ObjectList& games = globalObjects(CONCRETE_GAME);
    bool found = only.empty();
    for (uint64_t i = 0; i < games.count && !found; ++i) {
        const GameObject& object = objectAt(games, i);
        found = isGame(object, i) && object.name && only == object.name;
    }
    if (!found) {
        std::fprintf(stderr, "quillmere: no game named %s\n", only.c_str());
        return 2;
    }
    printOk(kCommonsName);
    for (uint64_t i = 0; i < games.count; ++i) {
        GameObject& object = objectAt(games, i);
        if (!isGame(object, i)) continue;
        if (!only.empty() && (!object.name || only != object.name)) continue;
        checkGame(*static_cast<GameDefinition*>(object.definition));
        printOk(object.name ? object.name : "");
        // A name stands for the first game registered with it, the one a launch finds.
        if (!only.empty()) break;
    }
    return 0;
}

void printSaveFolders() {
    ObjectList& games = globalObjects(CONCRETE_GAME);
    for (uint64_t i = 0; i < games.count; ++i) {
        const GameObject& object = objectAt(games, i);
        const auto& definition = *static_cast<const GameDefinition*>(object.definition);
        std::printf("%s %s\n", object.name ? object.name : "",
                    saveFolderPath(definition.directory).c_str());
    }
    std::fflush(stdout);
}

} // namespace qm
