#pragma once
// The runs that start no stage. `--check [GAME]` validates COMMONS and the games the way a
// run would meet them, without a stage and without a trigger, for game authors' own
// automation; `--saves` tells where each of them keeps its saves.
//
// Runs after start-up has read every entry file and loaded COMMONS. Each game is launched
// (its files read, its objects and instances created, its world built), every map's grid
// is built so each canvas tile name is resolved, and the game is torn down again. A fault
// is the usual fatal report and ends the process, so nothing after it is checked.
#include <string>

namespace qm {

// Prints "ok COMMONS", then "ok NAME" for each game checked in load order, on standard
// output. With a name, only the first GAME object of that name is checked (the one a
// launch finds); an unknown name
// prints "quillmere: no game named NAME" on standard error and nothing else. Returns the
// exit status: 0 when all are ok, 2 for an unknown name.
int checkGames(const std::string& only);

// Prints "NAME PATH" for COMMONS and then each game in load order: the storage folder its
// saves go to when it is launched now (save_folder.h). Launches nothing.
void printSaveFolders();

} // namespace qm
