/*
 * Loads the objects of a GAME definition through the shared GameLoading lists in passes.
 * classifyFiles files each FILES entry under the types from its type line. gatherRecords reads the
 * files whose types are left open into gather lists, keyed by each group's own types. Objects are
 * then created type by type: each type's gathered records first, then its files. loadGameObjects
 * must come before createGameInstances, which creates the instances the same way and then empties
 * every file list, ending the load.
 */
#include "world/game_loading.h"

#include "core/error.h"
#include "defs/definition_file.h"
#include "defs/object_handlers.h"
#include "defs/registry.h"
#include "script/script_state.h"
#include "world/game_definition.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "F19A4C7B0E3D268";

GameLoading& loading() {
    return gameLoading();
}

// Each file's type line decides when its groups are read.
void classifyFiles(GameDefinition& game) {
    for (std::size_t i = 0; i < game.files.size(); ++i) {
        const std::string& name = game.files[i];
        // Only entries with a recorded site are checked first, so a missing file is reported at
        // its FILES line.
        if (i < game.fileSites.size())
            FATAL_AT_SITE(game.fileSites[i].c_str(), [&] { requireDefinitionFile(name.c_str()); });
        uint32_t abstractType = ABSTRACT_UNSET, concreteType = CONCRETE_UNSET;
        loadDefinitionFile(name.c_str(), ReadTypes, &abstractType, &concreteType, {});
        // A type line that leaves a type open puts the name in the ABSTRACT_UNSET row or the
        // CONCRETE_UNSET column.
        loading().files[abstractType][concreteType].push_back(name);
    }
    // The FILES list stays: a game closed back to its menu is launched again from it.
}

void gatherFile(const std::string& name) {
    RecordArray<GroupRecord> records;
    uint32_t abstractType = ABSTRACT_UNSET, concreteType = CONCRETE_UNSET;
    loadDefinitionFile(name.c_str(), ReadTrees, &abstractType, &concreteType, {&records, nullptr});
    uint64_t count = records.count();
    // The block is taken over, and each record is appended to the list of its own types; only the
    // block itself is freed afterwards.
    GroupRecord* block = records.release();
    for (uint64_t i = 0; i < count; ++i) {
        RecordArray<GroupRecord>& list =
            loading().gathered[block[i].abstractType][block[i].concreteType];
        // A gather list is created on its first record, with room for 8.
        if (!list.exists()) list.create(8);
        list.append(block[i]);
    }
    if (block) TRACKED_FREE(block);
}

// Files that leave a type open, and Lua files, are read as trees first.
void gatherRecords() {
    GameLoading& l = loading();
    for (uint32_t c = 0; c < kConcreteTypeCount; ++c)
        for (const std::string& name : l.files[ABSTRACT_UNSET][c])
            gatherFile(name);
    // The first loop covered files with an open abstract type. This one adds OBJECT and INSTANCE
    // files with an open concrete type. Files with both types fixed are read later by
    // createFromFiles.
    for (uint32_t a : {ABSTRACT_OBJECT, ABSTRACT_INSTANCE})
        for (const std::string& name : l.files[a][CONCRETE_UNSET])
            gatherFile(name);
}

// Turns the gathered records of one kind into objects, handing each to keep (or dropping
// it when keep is null: instances place themselves).
void createGathered(uint32_t abstractType, uint32_t concreteType, ObjectList* keep) {
    RecordArray<GroupRecord>& list = loading().gathered[abstractType][concreteType];
    uint64_t count = list.count();
    GroupRecord* block = list.release();
    for (uint64_t i = 0; i < count; ++i) {
        GameObject object;
        interpretGroupRecord(block[i], object);
        releaseRecord(block[i]);
        // Without keep, only the object's place and name are let go after it is interpreted.
        if (keep)
            registerObjects(*keep, &object, 1, 0);
        else if (object.name) {
            forgetObjectPlace(object);
            TRACKED_FREE(object.name);
        }
    }
    if (block) TRACKED_FREE(block);
}

void createFromFiles(uint32_t abstractType, uint32_t concreteType, ObjectList* keep) {
    for (const std::string& name : loading().files[abstractType][concreteType]) {
        RecordArray<GameObject> objects;
        uint32_t a = ABSTRACT_UNSET, c = CONCRETE_UNSET;
        // With a null keep, no object array is passed, so the file is read for its effects only.
        loadDefinitionFile(name.c_str(), ReadObjects, &a, &c, {nullptr, keep ? &objects : nullptr});
        if (!keep) continue;
        uint64_t count = objects.count();
        uint64_t capacity = objects.capacity();
        GameObject* block = objects.release();
        // When registerObjects returns false, the block is freed here.
        if (!registerObjects(*keep, block, count, capacity) && block) TRACKED_FREE(block);
    }
    loading().files[abstractType][concreteType].clear();
}

void clearFileLists() {
    for (auto& row : loading().files)
        for (auto& names : row)
            names.clear();
}

} // namespace

void loadGameObjects(GameDefinition& game, bool shared) {
    classifyFiles(game);
    gatherRecords();
    // The ascending concrete index sets the creation order, so objects of earlier types exist
    // before later types are read.
    for (uint32_t c = CONCRETE_TEST; c < kConcreteTypeCount; ++c) {
        ObjectList& keep = shared ? globalObjects(c) : gameObjects(c);
        createGathered(ABSTRACT_OBJECT, c, &keep);
        createFromFiles(ABSTRACT_OBJECT, c, &keep);
    }
}

void createGameInstances() {
    for (uint32_t c = CONCRETE_TEST; c < kConcreteTypeCount; ++c) {
        createGathered(ABSTRACT_INSTANCE, c, nullptr);
        createFromFiles(ABSTRACT_INSTANCE, c, nullptr);
    }
    clearFileLists();
}

void checkLoadingListsEmpty() {
    for (auto& row : loading().gathered)
        for (auto& list : row)
            if (list.count() != 0) FATAL_BARE();
}

} // namespace qm
