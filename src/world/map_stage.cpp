/*
 * Runs a map as a stage of its own, started by scripts through LaunchStage with a MAP object or a
 * table. The launch builds the whole stage at once. That means a private copy of the definition,
 * its map instance, the default camera, a full-window viewport, a screen id, and a backing table
 * with camera, map and name. The stage element reaches the queued launch through a registry
 * reference, and startMapStage takes it back. While open, the stage looks at its map on every
 * update and closes on Escape; closing frees all of it.
 */
#include "world/map_stage.h"

#include <string>

#include "core/error.h"
#include "defs/definition_tree.h"
#include "defs/lua_definitions.h"
#include "defs/object_element.h"
#include "defs/object_types.h"
#include "gfx/screen.h"
#include "gfx/viewport.h"
#include "script/binding.h"
#include "script/element.h"
#include "script/lua_state.h"
#include "script/refs.h"
#include "stage/stage_kind.h"
#include "world/cameras/camera_attachment.h"
#include "world/cameras/camera_instance.h"
#include "world/cameras/camera_tracking.h"
#include "world/game_instance.h"
#include "world/map_instance.h"
#include "world/world_state.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "61F4B8D0A37E2C9";

struct MapStage {
    MapDefinition* state = nullptr;        // the stage's own map definition; owned
    MapInstance* map = nullptr;            // owned
    CameraInstance* camera = nullptr;      // owned
    ViewportRectangle* viewport = nullptr; // the whole window
    int32_t screenId = -1;                 // its view of the map
    RegistryRef backing;                   // the backing table
    CachedElement element;                 // the "stage" element, once started
};

MapStage& stageOf(const StageEntry& entry) {
    return *static_cast<MapStage*>(entry.object);
}

void readStageProperty(void* map, PropertyPath& path) {
    mapDefinitionRead(*static_cast<MapDefinition*>(map), path, 0);
}

// The map of a table: read and finished inside a guard, so that a mistake in it is the
// calling script's error, raised once the partial map is freed.
MapDefinition* mapFromTable(lua_State* L, int index) {
    constexpr GuardRule rule{.mask = 0};
    MapDefinition* map = mapDefinitionCreate("stage");
    DefinitionTree tree;
    definitionTreeCreate(tree, "stage", nullptr);
    std::string message;
    bool read = guardWork(
        rule,
        [&] {
            tableToDefinitionTree(L, index, tree, -1);
            walkDefinitionTree(tree, map, readStageProperty);
            mapDefinitionFinish(*map);
        },
        &message);
    // The tree is freed on both paths; on failure the partial map and its own record are freed
    // before the error is raised.
    definitionTreeDestroy(tree);
    if (read) return map;
    mapDefinitionDestroy(map, false);
    raiseGuardError(L, rule, message);
}

MapStage* buildStage(lua_State* L, MapDefinition* state) {
    auto* stage = new MapStage;
    stage->state = state;
    stage->map = mapInstanceFromDefinition(*state);
    stage->camera = cameraFromObject("DEFAULT_CAMERA");
    if (!stage->camera) FATAL("No default camera object found");
    stage->viewport = viewportRectangleCreate(false, false, nullptr);
    resetRectangleFull(*stage->viewport);
    stage->screenId = worldState().nextScreenId++;
    lua_createtable(L, 0, 3);
    pushCameraInstance(L, *stage->camera);
    lua_setfield(L, -2, "camera");
    pushMapInstance(L, *stage->map);
    lua_setfield(L, -2, "map");
    lua_pushstring(L, state->name.c_str());
    lua_setfield(L, -2, "name");
    stage->backing = takeRef(L);
    return stage;
}

int launchStage(lua_State* L) {
    MapDefinition* state = nullptr;
    if (auto* object = static_cast<const MapDefinition*>(objectElementData(L, 1, CONCRETE_MAP))) {
        // A null destination makes the copy a new record, which the stage owns and frees when it
        // closes.
        state = mapDefinitionCopy(*object, nullptr);
    } else if (lua_istable(L, 1)) {
        state = mapFromTable(L, 1);
    } else {
        return luaL_typerror(L, 1, "map object or table");
    }
    MapStage* stage = buildStage(L, state);
    newElement(L, kStageType, stage);
    int handOverRef = handOver(L, -1);
    // The stage is fully built here, before the launch runs; the launch carries only the
    // reference.
    queueLaunch(STAGE_MAP, nullptr, handOverRef);
    return 1;
}

void createMapStage(StageEntry& entry, const StageRequest&) {
    entry.object = nullptr;
    // The entry has no stage until startMapStage adopts one, and it is marked opaque and blocking
    // both update and input.
    entry.opaque = entry.blocksUpdate = entry.blocksInput = true;
}

// The request carries the stage built by LaunchStage.
void startMapStage(StageEntry& entry, int argument) {
    lua_State* L = luaState();
    int ref = takeOver(L, argument, -1);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    auto* element = testElement(L, -1, kStageType);
    lua_pop(L, 1);
    // A reference that does not lead to a live stage element stops the program without a message.
    if (!element || element->stale) FATAL_BARE();
    auto* stage = static_cast<MapStage*>(element->record);
    // The element adopts the reference taken over, so the stage holds its element until it closes.
    stage->element = CachedElement::adopt(ref);
    entry.object = stage;
}

void updateMapStage(StageEntry& entry) {
    // Every update counts as a look, so the grid stays built for the stage's whole life.
    mapUpdate(*stageOf(entry).map, kMapLookedAt);
    InputSnapshot& input = frameInput();
    // The Escape press is taken only when input is allowed, and closing is queued rather than done
    // here.
    if (input.inputAllowed && takePress(input.pressed, SLOT_ESCAPE, 0))
        queueClose(CLOSE_SELF, kEmptyRefId);
}

void drawMapStage(StageEntry& entry) {
    MapStage& stage = stageOf(entry);
    pushViewportRect(*stage.viewport);
    cameraUpdate(*stage.camera);
    mapDraw(*stage.map, stage.screenId);
    cameraEnd(*stage.camera);
    popViewport(stage.viewport);
    // Animation runs after the map has been drawn in this frame, as mapAnimate requires.
    mapAnimate(*stage.map);
}

void closeMapStage(StageEntry& entry) {
    MapStage* stage = &stageOf(entry);
    lua_State* L = luaState();
    viewportRectangleDestroy(stage->viewport);
    cameraInstanceDestroy(L, stage->camera);
    mapInstanceDestroy(stage->map);
    // The owned definition goes with its record only after the instance that points to it is gone.
    mapDefinitionDestroy(stage->state, false);
    stage->backing.reset();
    // The stage element is made stale before the stage is deleted, so scripts holding it no longer
    // reach the stage.
    staleCachedElement(L, stage->element);
    delete stage;
    entry.object = nullptr;
}

// A map stage takes no results: they leave the hand-over table unused.
void resumeMapStage(StageEntry&, int results) {
    if (results == kEmptyRefId) return;
    lua_State* L = luaState();
    lua_getfield(L, LUA_REGISTRYINDEX, kHandOverKey);
    // Any results are dropped by freeing their slot in the hand-over table.
    luaL_unref(L, -1, results);
    lua_pop(L, 1);
}

int mapStageBackingTable(const StageEntry& entry) {
    return stageOf(entry).backing.id();
}

MapStage& checkStage(lua_State* L) {
    return *static_cast<MapStage*>(checkElement(L, 1, kStageType)->record);
}

int stageIndex(lua_State* L) {
    MapStage& stage = checkStage(L);
    lua_settop(L, 2);
    readTableKey(L, stage.backing);
    bool isName = lua_type(L, 2) == LUA_TSTRING && std::string(lua_tostring(L, 2)) == "name";
    // A missing key is an argument error, except for name, which may be nil after a script clears
    // it.
    if (lua_isnil(L, -1) && !isName) return luaL_argerror(L, 2, "Invalid index");
    return 1;
}

int stageNewIndex(lua_State* L) {
    MapStage& stage = checkStage(L);
    lua_settop(L, 3);
    // Only name is writable; every other key, camera and map included, is read-only.
    if (lua_type(L, 2) != LUA_TSTRING || std::string(lua_tostring(L, 2)) != "name")
        raiseReadOnly(L);
    writeTableKey(L, stage.backing);
    return 0;
}

} // namespace

const ElementType kStageType = [] {
    ElementType type;
    type.name = "stage";
    type.index = stageIndex;
    type.newindex = stageNewIndex;
    return type;
}();

const StageKindHandlers kMapStageHandlers{
    createMapStage, startMapStage,  updateMapStage,       drawMapStage,
    closeMapStage,  resumeMapStage, mapStageBackingTable,
};

void registerLaunchStage(lua_State* L) {
    lua_register(L, "LaunchStage", launchStage);
}

} // namespace qm
