#pragma once
// Loading a game object's files: the per-kind file lists and the thirty gather lists the
// loader fills while a game's objects are created, and the shared-mode load of COMMONS.
//
// A load classifies every file of the game's FILES list by its type line, gathers the
// groups of files that do not fix both types (and of Lua files) into lists by their own
// types, and then creates objects type by type (KEYMAP, GAME, TILESET, CAMERA, MAP, ACTOR,
// FONT, MENU), each type's gathered records first and then its files. Between loads every
// list is empty; shutdown checks that they are.
#include <string>
#include <vector>

#include "defs/object_types.h"
#include "defs/records.h"
#include "script/environment.h"

namespace qm {

struct GameLoading {
    // Files of the game being loaded by (abstract, concrete) type of their type line.
    std::vector<std::string> files[kAbstractTypeCount][kConcreteTypeCount];
    // Records gathered from files by their own (abstract, concrete) types.
    RecordArray<GroupRecord> gathered[kAbstractTypeCount][kConcreteTypeCount];
    SavedEnvironment commonsEnvironment; // the start-up globals, never restored
};

// The game loader's part of the engine record.
GameLoading& gameLoading();

struct GameDefinition;

// Classifies the game's files, gathers the groups of open types and creates the objects
// type by type into the global set (shared mode) or the game set.
void loadGameObjects(GameDefinition& game, bool shared);
// Creates the gathered instances and those of INSTANCE files, type by type; none is kept
// (actor instances place themselves). Ends the load: the file lists are empty afterwards.
void createGameInstances();

// Shutdown: a record left in a gather list is an internal fault.
void checkLoadingListsEmpty();

} // namespace qm
