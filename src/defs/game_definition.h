#pragma once
// The data of a GAME object as far as start-up needs it: the game's name, the directory
// its files are relative to, and its FILES list. The game modules add screens, players, art
// and scripts to it.
//
// The directory is the base folder in force when the object is created (the folder being
// loaded, else the running game's, else the COMMONS folder) joined with "/" to the
// directory part of the definition file's name, both relative to the executable's
// directory. With no base folder it is the file's own directory ("common" for
// common/main.txt), so paths resolved against it read the same as a base folder would.
#include <string>
#include <vector>

#include "defs/object_handlers.h"

namespace qm {

struct GameDefinition {
    std::string name;               // the GAME object's name
    std::string directory;          // base of the game's files, relative to the executable
    std::vector<std::string> files; // FILES, in file order; emptied by the game launch
};

// The GAME OBJECT entry of the handler table.
extern const ObjectHandlers kGameObjectHandlers;

// The game directory for a GAME object defined in fileName (null: no file).
std::string gameDirectory(const char* fileName);

} // namespace qm
