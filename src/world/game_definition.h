#pragma once
// The data of a GAME object: the game's name, the directory its files are relative to, its
// FILES list, its screens, its players, its art tileset, its scripts and its metadata.
//
// The directory is the base folder in force when the object is created (the folder being
// loaded, else the running game's, else the COMMONS folder) joined with "/" to the
// directory part of the definition file's name, both relative to the executable's
// directory. With no base folder it is the file's own directory ("common" for
// common/main.txt), so paths resolved against it read the same as a base folder would.
//
// The art tileset is read from the ART block and finished with the object, its texture
// paths taken relative to the game's directory whatever folder is being loaded then.
#include <cstdint>
#include <string>
#include <vector>

#include "audio/sound_names.h"
#include "defs/object_handlers.h"
#include "gfx/tileset.h"
#include "script/registry_ref.h"
#include "world/screens.h"

namespace qm {

struct Dictionary;
struct ScriptContainer;

// Releasing a game releases its players, its scripts, its art (whose element goes stale)
// and its metadata table. The players and screens modules read the PLAYERS and SCREENS
// entries.
struct GameDefinition {
    GameDefinition() = default;
    ~GameDefinition();
    GameDefinition(const GameDefinition&) = delete;
    GameDefinition& operator=(const GameDefinition&) = delete;

    std::string name;                   // the GAME object's name
    std::string directory;              // base of the game's files, relative to the executable
    std::vector<std::string> files;     // FILES, in file order; emptied by the game launch
    std::vector<std::string> fileSites; // the report context of each FILES line, in step
    ScreenSettings screens;             // SCREENS
    Dictionary* players = nullptr;      // PLAYERS: player definitions by name, or null
    ScriptContainer* scripts = nullptr; // INIT, ACTIVE, RETURN, EXIT; owned
    Tileset art;                        // ART, named "<name> game art"
    GameObject artObject;               // the art as an OBJECT TILESET, for scripts' handles
    RegistryRef metadata;               // the METADATA table, empty while none
    SoundName music;                    // MUSIC: starts at launch, fades out at close
};

// The GAME OBJECT entry of the handler table.
extern const ObjectHandlers kGameObjectHandlers;

// The game directory for a GAME object defined in fileName (null: no file).
std::string gameDirectory(const char* fileName);

// The GAME object of that name (the running game's first, then the global ones), or null.
GameDefinition* findGameDefinition(const char* name);

} // namespace qm
