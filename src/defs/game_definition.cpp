/*
 * Supplies the GAME object handlers: creation allocates a GameDefinition held through
 * object.definition and fixes its directory at that moment, each FILES entry is appended in order,
 * completion does nothing and destruction frees the record. gameDirectory joins the base folder in
 * force with the directory part of the file name.
 */
#include "defs/game_definition.h"

#include <cstring>

#include "core/engine_state.h"

namespace qm {
namespace {

enum GameKey { GAME_FILES };
constexpr const char* kGameKeys[] = {"FILES"};

GameDefinition& gameOf(GameObject& object) {
    return *static_cast<GameDefinition*>(object.definition);
}

const std::string* baseFolder() {
    const FolderSettings& folders = engine().script.folders;
    // Precedence: the folder being loaded, then the running game's, then the common folder.
    if (folders.loading) return &*folders.loading;
    if (folders.activeGame) return &*folders.activeGame;
    if (folders.commons) return &*folders.commons;
    return nullptr;
}

void createGame(GameObject& object, const char* fileName) {
    auto* game = new GameDefinition;
    // An object without a name gets an empty game name.
    game->name = object.name ? object.name : "";
    game->directory = gameDirectory(fileName);
    object.definition = game;
}

void interpretGame(GameObject& object, PropertyPath& path, uint32_t depth) {
    switch (propertyKeyIndex(path, depth, kGameKeys)) {
    case GAME_FILES:
        // A FILES block of bare names reads the same as repeated FILES lines.
        gameOf(object).files.emplace_back(propertyValue(path, depth));
        break;
    default:
        break;
    }
}

void completeGame(GameObject&) {}

void destroyGame(GameObject& object) {
    delete static_cast<GameDefinition*>(object.definition);
    object.definition = nullptr;
}

} // namespace

const ObjectHandlers kGameObjectHandlers{createGame, interpretGame, completeGame, destroyGame};

std::string gameDirectory(const char* fileName) {
    std::string directory;
    if (fileName) {
        const char* separator = std::strrchr(fileName, '/');
        const char* backslash = std::strrchr(fileName, '\\');
        // The later separator of either kind wins: "a/b\c.txt" gives "a/b", and a name without one
        // gives no directory.
        if (!separator || (backslash && backslash > separator)) separator = backslash;
        if (separator) directory.assign(fileName, separator);
    }
    const std::string* base = baseFolder();
    // Base "games/x" and file "sub/main.txt" give "games/x/sub"; an empty base returns the file's
    // directory alone, an empty file directory the base alone.
    if (!base || base->empty()) return directory;
    if (directory.empty()) return *base;
    return *base + "/" + directory;
}

} // namespace qm
