/*
 * Stores registered objects per concrete type in chunked lists whose records never move, indexes
 * them by name, and searches the game set before the global set. registerObjects either adopts an
 * empty list's incoming array as its first chunk or copies the records into free room, adding one
 * chunk when needed. indexNew then indexes the new names and queues duplicate warnings from the
 * places noteObjectPlace recorded. objectAt maps a registration index to a record by walking the
 * chunks. loadEntryPoint reads an entry file twice, first for its type line and then for its
 * objects, and hands them to the global GAME list.
 */
#include "defs/registry.h"

#include <string>
#include <utility>

#include "core/error.h"
#include "core/memory.h"
#include "defs/definition_file.h"
#include "defs/definition_state.h"
#include "defs/object_handlers.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "16FC808807A6762";

ObjectList& listOf(ObjectSet& set, uint32_t concreteType) {
    // An out-of-range code is fatal without message instead of indexing past the array of lists.
    if (concreteType >= kConcreteTypeCount) FATAL_BARE();
    return set.lists[concreteType];
}

// The place of an object read from a file, "" for one a script made.
const std::string* placeOf(const GameObject& object) {
    // Places are recorded only for objects read from a file, so a script's object finds none and
    // never takes part in a duplicate warning.
    const auto& places = definitionState().objectPlaces;
    auto found = places.find(object.name);
    return found == places.end() ? nullptr : &found->second;
}

void noteDuplicate(const GameObject& first, const GameObject& second) {
    // A duplicate is reported only during a content check, and only when both objects have a
    // recorded place.
    if (!definitionState().warnDuplicates) return;
    const std::string* firstPlace = placeOf(first);
    const std::string* secondPlace = placeOf(second);
    if (!firstPlace || !secondPlace) return;
    definitionState().duplicateWarnings.push_back(
        "warning: " + *secondPlace + ": " + concreteTypeKeyword(second.concreteType) + " " +
        second.name + " also defined at " + *firstPlace + "; the first one is used");
}

void indexNew(ObjectList& list, uint64_t from) {
    for (uint64_t i = from; i < list.count; ++i) {
        const GameObject& object = objectAt(list, i);
        // A nameless object is indexed under the empty name and is never checked for a duplicate.
        const char* name = object.name ? object.name : "";
        int32_t known = nameIndexFind(list.names, name);
        // The lookup runs before this object is added, so a hit is an earlier record of the same
        // name.
        if (known != kNameAbsent && object.name)
            noteDuplicate(objectAt(list, static_cast<uint64_t>(known)), object);
        nameIndexAdd(list.names, name, static_cast<int32_t>(i));
    }
}

void addChunk(ObjectList& list, GameObject* objects, uint64_t capacity) {
    arrayAppend(list.chunks, ObjectChunk{objects, capacity, 0});
    list.capacity += capacity;
}

// The list of the set that knows the name, or null.
GameObject* findIn(ObjectSet& set, const char* name, uint32_t first, uint32_t last,
                   uint32_t* foundType) {
    // Types are tried in code order; the first list whose index knows the name supplies both the
    // record and foundType.
    for (uint32_t type = first; type <= last; ++type) {
        ObjectList& list = set.lists[type];
        int32_t index = nameIndexFind(list.names, name);
        if (index != kNameAbsent) {
            *foundType = type;
            return &objectAt(list, static_cast<uint64_t>(index));
        }
    }
    return nullptr;
}

} // namespace

void noteObjectPlace(const GameObject& object, const char* file, int32_t line) {
    if (!object.name) return;
    if (!file) {
        // A script's object has no place; its name may reuse the memory of a freed one's.
        forgetObjectPlace(object);
        return;
    }
    definitionState().objectPlaces[object.name] = std::string(file) + "," + std::to_string(line);
}

void forgetObjectPlace(const GameObject& object) {
    if (object.name) definitionState().objectPlaces.erase(object.name);
}

std::vector<std::string> takeDuplicateWarnings() {
    return std::exchange(definitionState().duplicateWarnings, {});
}

ObjectList& globalObjects(uint32_t concreteType) {
    return listOf(definitionState().registry.global, concreteType);
}

ObjectList& gameObjects(uint32_t concreteType) {
    return listOf(definitionState().registry.game, concreteType);
}

bool registerObjects(ObjectList& list, GameObject* objects, uint64_t count, uint64_t adopt) {
    uint64_t first = list.count;
    // Adoption happens only for a list with no storage at all; the chunk takes the array's full
    // capacity, so its spare room serves later registrations.
    if (list.count == 0 && list.capacity == 0 && adopt != 0) {
        addChunk(list, objects, adopt);
        list.chunks.back().count = count;
        list.count = count;
        indexNew(list, first);
        return true;
    }
    // Example: count 3 and capacity 4, adding 5, gives wanted 16, so a chunk of 12 is added and
    // the capacity becomes 16.
    if (list.count + count > list.capacity) {
        uint64_t wanted = 2 * (list.count + count);
        auto* storage =
            static_cast<GameObject*>(TRACKED_ALLOC((wanted - list.capacity) * sizeof(GameObject)));
        addChunk(list, storage, wanted - list.capacity);
    }
    // Fill the free room of the chunks in order; earlier chunks may have room left.
    uint64_t copied = 0;
    // Filling the chunks in order keeps registration indices contiguous: in the example above, one
    // record takes the first chunk's last slot and four go into the new chunk.
    for (ObjectChunk& chunk : list.chunks) {
        while (copied < count && chunk.count < chunk.capacity)
            chunk.objects[chunk.count++] = objects[copied++];
    }
    list.count += count;
    indexNew(list, first);
    return false;
}

// Subtracting each chunk's count turns the registration index into an offset within the chunk that
// holds it; an index at or past list.count is fatal.
GameObject& objectAt(const ObjectList& list, uint64_t index) {
    for (const ObjectChunk& chunk : list.chunks) {
        if (index < chunk.count) return chunk.objects[index];
        index -= chunk.count;
    }
    FATAL_BARE();
    __builtin_unreachable();
}

void* findObject(ObjectQuery& query) {
    ObjectRegistry& registry = definitionState().registry;
    // Type 0 searches every list from CONCRETE_TEST to the last type, in both sets.
    uint32_t first = query.concreteType ? query.concreteType : CONCRETE_TEST;
    uint32_t last = query.concreteType ? query.concreteType : kLastConcreteType;
    if (last >= kConcreteTypeCount) FATAL_BARE();
    GameObject* found = findIn(registry.game, query.name, first, last, &query.foundType);
    if (!found) found = findIn(registry.global, query.name, first, last, &query.foundType);
    query.object = found;
    query.definition = found ? found->definition : nullptr;
    // A failed query leaves foundType at 0, even though findIn may not have written it.
    if (!found) query.foundType = 0;
    return query.definition;
}

void objectListDestroy(ObjectList& list) {
    for (ObjectChunk& chunk : list.chunks) {
        for (uint64_t i = 0; i < chunk.count; ++i) {
            // The check runs before each object is destroyed, so the objects before an INSTANCE
            // have already been released when it stops.
            if (chunk.objects[i].abstractType == ABSTRACT_INSTANCE) FATAL_BARE();
            gameObjectDestroy(chunk.objects[i]);
        }
        TRACKED_FREE(chunk.objects);
    }
    arrayDestroy(list.chunks);
    nameIndexDestroy(list.names);
    // Resetting the list leaves count and capacity at zero, so it can be registered into again.
    list = ObjectList{};
}

void objectRegistryDestroy() {
    ObjectRegistry& registry = definitionState().registry;
    for (ObjectList& list : registry.global.lists)
        objectListDestroy(list);
    for (ObjectList& list : registry.game.lists)
        objectListDestroy(list);
}

void loadEntryPoint(const char* fileName) {
    uint32_t abstractType = 0;
    uint32_t concreteType = 0;
    // The first pass learns only the file's type, so the objects are read only once the type is
    // known to be GAME OBJECT.
    loadDefinitionFile(fileName, ReadTypes, &abstractType, &concreteType, {});
    if (abstractType != ABSTRACT_OBJECT || concreteType != CONCRETE_GAME)
        FATAL("Entry point file %s should have type GAME OBJECT", fileName);
    RecordArray<GameObject> objects;
    loadDefinitionFile(fileName, ReadObjects, &abstractType, &concreteType, {.objects = &objects});
    uint64_t count = objects.count();
    uint64_t capacity = objects.capacity();
    // The list takes the records over either way; when it copied them, the array goes
    // without releasing them a second time.
    GameObject* block = objects.release();
    // A true result means the block became the list's first chunk and must stay allocated.
    if (!registerObjects(globalObjects(CONCRETE_GAME), block, count, capacity)) TRACKED_FREE(block);
}

} // namespace qm
