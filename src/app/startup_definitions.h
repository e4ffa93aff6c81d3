#pragma once
// The definitions the engine reads before its first frame, and their release at shutdown.
//
// Start-up clears the object registry, loads the entry file common/main.txt, requires the
// GAME object COMMONS from it, and loads games/<dir>/main.txt for every subdirectory of
// games/ in the order the system lists them. Every entry file must have the type line
// GAME OBJECT; its GAME objects go to the global set. A game directory without a main.txt
// is fatal, not skipped; an empty games directory is fine.
namespace qm {

// The definition part of start-up: the registry, COMMONS and every game's entry file.
void loadStartupDefinitions();

// Shutdown: destroys every object list of the global and the game set.
void releaseStartupDefinitions();

} // namespace qm
