/*
 * Reads GAME objects into GameDefinitions and provides their script element. makeGame sets the
 * game's directory relative to the current base folder and creates its art tileset object. The key
 * readers then fill in the definition, and a game's keys may also be script. completeGame finishes
 * the tileset while that directory is the loading folder, so paths resolve against it. The script
 * element of a game adds one field, "art".
 */
#include "world/game_definition.h"

#include <lua.hpp>

#include <cstring>
#include <optional>

#include "core/dictionary.h"
#include "core/nvar.h"
#include "defs/key_table.h"
#include "defs/metadata.h"
#include "defs/object_element.h"
#include "defs/property_site.h"
#include "defs/registry.h"
#include "defs/script_container.h"
#include "script/script_state.h"
#include "world/players/player.h"
#include "world/screens.h"

namespace qm {
namespace {

// The loading folder comes first, then the active game's folder, then the commons folder. Null
// means none is set.
const std::string* baseFolder() {
    const FolderSettings& folders = scriptState().folders;
    if (folders.loading) return &*folders.loading;
    if (folders.activeGame) return &*folders.activeGame;
    if (folders.commons) return &*folders.commons;
    return nullptr;
}

// Makes a folder the base of path resolution for as long as it lives.
class LoadingFolder {
  public:
    // Keeps the previous loading folder, which may be none, and puts it back on destruction, so
    // nested uses unwind in order. Copying is deleted so the restore happens only once.
    explicit LoadingFolder(const std::string& folder) : saved_(scriptState().folders.loading) {
        scriptState().folders.loading = folder;
    }
    ~LoadingFolder() { scriptState().folders.loading = saved_; }
    LoadingFolder(const LoadingFolder&) = delete;
    LoadingFolder& operator=(const LoadingFolder&) = delete;

  private:
    std::optional<std::string> saved_;
};

// A FILES block of bare names reads the same as repeated FILES lines.
void readFiles(GameDefinition& game, PropertyPath& path, uint32_t depth) {
    game.files.emplace_back(propertyValue(path, depth));
    game.fileSites.push_back(currentPropertySite().context);
}

void readArt(GameDefinition& game, PropertyPath& path, uint32_t depth) {
    propertyKey(path, depth);
    tilesetRead(game.art, path, depth + 1);
}

void readGameMetadata(GameDefinition& game, PropertyPath& path, uint32_t depth) {
    readMetadata(game.metadata, path, depth);
}

// PLAYERS: one block per player name, each line of which the game world reads.
void readPlayers(GameDefinition& game, PropertyPath& path, uint32_t depth) {
    propertyKey(path, depth);
    if (!game.players) game.players = dictCreate(NVar_PLAYER);
    readPlayerEntry(*game.players, propertyValue(path, depth), path, depth + 2);
}

// SCREENS: COUNT, SPLIT and SCREENn blocks, which the screens reader reads.
void readScreens(GameDefinition& game, PropertyPath& path, uint32_t depth) {
    propertyKey(path, depth);
    // A bare SCREENS key with nothing below it reads nothing.
    if (path.depth() > depth + 1) screensRead(game.screens, path, depth + 1, false);
}

constexpr KeyReader<GameDefinition> kGameKeys[] = {
    {"FILES", readFiles},
    {"SCREENS", readScreens},
    {"PLAYERS", readPlayers},
    {"ART", readArt},
    {"METADATA", readGameMetadata},
    {"MUSIC", [](GameDefinition& g, PropertyPath& p, uint32_t d) { readMusicName(p, d, g.music); }},
};

// The art tileset is stored inside the game definition, and its object points at it. The
// destructor therefore makes the object's element stale before the tileset goes away.
GameDefinition* makeGame(const GameObject& object, const char* fileName) {
    GameDefinition* game = makeNamed<GameDefinition>(object, fileName);
    game->directory = gameDirectory(fileName);
    // The shell is made in the context of the group's header.
    game->screens.gameSite = lineContext();
    game->scripts = containerCreate(kStageDefinitionNames, kStageLuaNames);
    game->art.name = game->name + " game art";
    game->artObject = gameObjectCreate(ABSTRACT_OBJECT, CONCRETE_TILESET, game->art.name.data());
    game->artObject.definition = &game->art;
    return game;
}

void completeGame(GameDefinition& game) {
    LoadingFolder base(game.directory);
    tilesetFinish(game.art);
}

// "art" of a game's element: the element of its ART game object.
bool gameField(lua_State* L, GameObject& object, const char* key) {
    if (std::strcmp(key, "art") != 0) return false;
    pushObjectElement(L, static_cast<GameDefinition*>(object.definition)->artObject);
    return true;
}

} // namespace

GameDefinition::~GameDefinition() {
    if (players) dictDestroy(players, false);
    staleObjectElement(artObject);
    if (scripts) containerDestroy(scripts);
}

const ObjectHandlers kGameObjectHandlers =
    definitionHandlers<GameDefinition, makeGame, readKeysOrScript<GameDefinition, kGameKeys>,
                       completeGame>(gameField);

// Keeps the text before the last '/' or '\\', whichever comes later, and prefixes the base folder.
// Example: "games/x/main.txt" with base "data" gives "data/games/x". "a/b\\c.txt" gives "a/b". A
// name with no separator, or a null name, gives the base alone, or "" when there is no base.
std::string gameDirectory(const char* fileName) {
    std::string directory;
    if (fileName) {
        const char* separator = std::strrchr(fileName, '/');
        const char* backslash = std::strrchr(fileName, '\\');
        if (!separator || (backslash && backslash > separator)) separator = backslash;
        if (separator) directory.assign(fileName, separator);
    }
    const std::string* base = baseFolder();
    if (!base || base->empty()) return directory;
    if (directory.empty()) return *base;
    return *base + "/" + directory;
}

GameDefinition* findGameDefinition(const char* name) {
    ObjectQuery query;
    query.name = name;
    query.concreteType = CONCRETE_GAME;
    return static_cast<GameDefinition*>(findObject(query));
}

} // namespace qm
