#pragma once
// The definitions the engine reads before its first frame, and their release at shutdown.
//
// Start-up clears the object registry, loads the entry file common/main.txt, requires the
// GAME object COMMONS from it, and loads games/<dir>/main.txt for every subdirectory of
// games/ in the order the system lists them. Every entry file must have the type line
// GAME OBJECT; its GAME objects go to the global set. A game directory without a main.txt
// is fatal, not skipped; an empty games directory is fine.
//
// A game folder given on the command line is read between COMMONS and games/, so its GAME
// objects come first (and win a name clash). It is named from the content directory by a
// relative way ("../../home/author/game"), so every path the game resolves, its storage
// folder included, lies inside it as if it sat under games/.
#include <string>

namespace qm {

// The definition part of start-up: the registry, COMMONS, the game folder when one is
// given (an existing folder) and every game's entry file. Returns the name of the first
// GAME object of the game folder ("" without one).
std::string loadStartupDefinitions(const std::string& gameFolder = "");

// Shutdown: destroys every object list of the global and the game set.
void releaseStartupDefinitions();

} // namespace qm
