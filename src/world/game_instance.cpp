/*
 * Launches, runs and tears down the one running game. gameLaunch in shared mode only loads COMMONS
 * into the global object set and returns null. Otherwise it creates the GameInstance held by
 * worldState(), makes it active, loads its objects, builds the world of maps, places the
 * instances, and sets up the scripts, then the players, then the screens. Each frame, gameUpdate
 * runs before gameDraw. Moves queued during the frame wait in pendingMoves until every screen is
 * drawn. gameTearDown undoes the launch in roughly reverse order and restores the globals saved in
 * game.environment.
 */
#include "world/game_instance.h"

#include <lua.hpp>
#include <utility>

#include "audio/audio.h"
#include "core/arc2.h"
#include "core/error.h"
#include "core/nvar.h"
#include "defs/definition_state.h"
#include "defs/registry.h"
#include "defs/script_container.h"
#include "gfx/screen.h"
#include "gfx/texture.h"
#include "script/binding.h"
#include "script/element.h"
#include "script/lua_state.h"
#include "script/save_folder.h"
#include "script/script_state.h"
#include "script/storage.h"
#include "world/actors/actor_handle.h"
#include "world/actors/actor_instance_definition.h"
#include "world/cameras/camera_attachment.h"
#include "world/cameras/camera_instance.h"
#include "world/cameras/camera_tracking.h"
#include "world/game_definition.h"
#include "world/game_loading.h"
#include "world/map_instance.h"
#include "world/map_physics.h"
#include "world/players/player.h"
#include "world/tiled_instances.h"
#include "world/world_state.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "D58A0F37C26E914";

void dropStorageCache() {
    clearStorageCache();
}

// The game's own side of becoming the running game: ActiveGame, the game table, the folders
// and the registry.
void becomeActive(lua_State* L, GameInstance& game) {
    WorldState& world = worldState();
    // A fresh serial per launch lets checkGame reject an ActiveGame handle from an earlier launch,
    // even when the new GameInstance lands at the same address.
    game.serial = ++world.launchSerial;
    definitionState().registry.gameRunning = true;
    scriptState().folders.activeGame = game.definition->directory;
    chooseSaveFolder(game.definition->directory);
    // The handle is duplicated: one copy becomes the ActiveGame global and the other is kept in
    // game.handle as the self value for triggers.
    pushGameHandle(L, game);
    lua_pushvalue(L, -1);
    lua_setglobal(L, "ActiveGame");
    game.handle = takeRef(L);
    // The storage cache is dropped here and again in forgetGame, so no cached entry spans the
    // start or end of a game.
    dropStorageCache();
    // The game table starts with only "name"; setUpScripts, gamePlayersSetUp and setUpScreens add
    // "world", "scripts", "players" and "screens".
    lua_newtable(L);
    lua_pushstring(L, game.definition->name.c_str());
    lua_setfield(L, -2, "name");
    game.table = takeRef(L);
}

// Each MAP object becomes a MapInstance under its name in both the world and mapsTable. Pushing
// mapsTable and popping it after setfield leaves the Lua stack as it was.
void addMaps(lua_State* L, GameInstance& game, ObjectList& maps) {
    for (uint64_t i = 0; i < maps.count; ++i) {
        MapInstance* map = mapInstanceCreate(objectAt(maps, i));
        arc2Add(game.world, map->data.name.c_str(), map, NVar_MAPINSTANCE);
        game.mapsTable.push(L);
        pushMapInstance(L, *map);
        lua_setfield(L, -2, map->data.name.c_str());
        lua_pop(L, 1);
    }
}

// The game's maps first, then those of COMMONS; the lock fixes the world order.
void buildWorld(lua_State* L, GameInstance& game) {
    game.frameCounter = 0;
    game.world = arc2Create();
    lua_newtable(L);
    game.mapsTable = takeRef(L);
    // The game's maps are added before COMMONS maps, so they take the lower world indices, which
    // are also the indices of activity.
    addMaps(L, game, gameObjects(CONCRETE_MAP));
    addMaps(L, game, globalObjects(CONCRETE_MAP));
    if (game.world->count == 0) FATAL("Game world empty");
    // Locking fixes the world order, so activity can be sized to one zero per map and indexed in
    // step with worldMapAt.
    arc2Lock(game.world);
    game.activity.assign(static_cast<size_t>(game.world->count), 0);
    game.pendingMoves.reserve(8);
}

void setUpScripts(lua_State* L, GameInstance& game) {
    pushWorldHandle(L, game);
    setReferencedField(L, game.table, "world");
    // The game runs a copy of the scripts, so the definition's container stays as it was for the
    // next launch.
    game.scripts = containerCopy(*game.definition->scripts);
    pushScriptContainer(L, *game.scripts);
    setReferencedField(L, game.table, "scripts");
}

void setUpScreens(lua_State* L, GameInstance& game) {
    screensFromSettings(game.screens, game.definition->screens);
    // screensBuild reads game.playerTable, so gamePlayersSetUp must run before this, as gameLaunch
    // does.
    screensBuild(game.screens, &game.definition->screens, game.playerTable);
    pushScreens(L, game.screens);
    setReferencedField(L, game.table, "screens");
}

// A slot without a camera, or whose camera gives no map name, looks at nothing; update and draw
// both skip it.
const char* lookedAtName(const ScreenSlot& slot) {
    return slot.camera ? cameraMap(*slot.camera) : nullptr;
}

MapInstance* lookedAtMap(const GameInstance& game, const ScreenSlot& slot) {
    const char* name = lookedAtName(slot);
    return name ? worldMapNamed(game.world, name) : nullptr;
}

// A move that never got its draw (its game closed first) leaves an instance in no map.
void dropPendingMoves(lua_State* L, GameInstance& game) {
    for (const PendingMove& move : game.pendingMoves) {
        // Only instances whose current map is still unset are released here; the others are in a
        // map of the world.
        if (!*move.currentMap) releasePlacedActor(L, move.instance);
    }
    game.pendingMoves.clear();
}

void releaseGameObjects() {
    for (uint32_t c = 0; c < kConcreteTypeCount; ++c)
        objectListDestroy(gameObjects(c));
}

void forgetGame(lua_State* L, GameInstance& game) {
    game.table.reset();
    game.handle.reset();
    dropStorageCache();
    definitionState().registry.gameRunning = false;
    scriptState().folders.activeGame.reset();
    lua_pushnil(L);
    lua_setglobal(L, "ActiveGame");
}

GameDefinition& findCommons() {
    GameDefinition* commons = findGameDefinition("COMMONS");
    // COMMONS must exist as a GAME object; without it start-up is fatal without message.
    if (!commons) FATAL_BARE();
    return *commons;
}

} // namespace

void gameMarkLookedAt(GameInstance& game, const char* mapName) {
    int32_t index = arc2IndexOf(game.world, mapName, NVar_MAPINSTANCE);
    // A map name missing from the world is fatal rather than ignored.
    if (index == kArc2NoIndex) FATAL_BARE();
    game.activity[static_cast<size_t>(index)] = kMapLookedAt;
}

void gameRunTrigger(GameInstance& game, int trigger) {
    callTriggerAsSelf(*game.scripts, trigger, game.handle);
}

void loadCommons() {
    gameLaunch(findCommons(), true);
}

GameInstance* gameLaunch(GameDefinition& definition, bool shared) {
    WorldState& world = worldState();
    // Only one game can run at a time.
    if (world.game) FATAL_BARE();
    lua_State* L = luaState();
    if (shared) {
        // Shared mode loads into the COMMONS environment and folder and creates no GameInstance;
        // gameStage expects the non-shared path.
        enterGroupEnvironment(L, gameLoading().commonsEnvironment);
        scriptState().folders.commons = definition.directory;
        chooseSaveFolder(definition.directory);
        loadGameObjects(definition, true);
        createGameInstances();
        checkSoundNames();
        addStageFunctions(L);
        return nullptr;
    }
    world.game = new GameInstance;
    GameInstance& game = *world.game;
    game.definition = &definition;
    texturePackingClose();
    enterGroupEnvironment(L, game.environment);
    // Becoming active sets folders.activeGame before any file of the game is read.
    becomeActive(L, game);
    loadGameObjects(definition, false);
    // The world exists before instances are created, so createTiledInstances and actor instances
    // have maps to be placed in.
    buildWorld(L, game);
    createGameInstances();
    createTiledInstances(game.world);
    setUpScripts(L, game);
    gamePlayersSetUp(L, game);
    setUpScreens(L, game);
    checkSoundNames();
    checkSoundName(definition.music);
    // The game's music starts with no fade at launch.
    playNamedMusic(definition.music, 0);
    addStageFunctions(L);
    return &game;
}

void gameUpdate(GameInstance& game) {
    lua_State* L = luaState();
    gamePlayersUpdate(L, game);
    // Maps under a screen's camera are marked first. The loop below updates each map with its flag
    // and then resets it to 0. For example, with two maps and one screen on map 1, activity goes
    // {0, kMapLookedAt} then {0, 0}.
    for (int32_t i = 0; i < game.screens.count; ++i) {
        if (const char* name = lookedAtName(game.screens.slots[i])) gameMarkLookedAt(game, name);
    }
    ++game.frameCounter;
    for (int32_t i = 0; i < worldMapCount(game.world); ++i) {
        mapUpdate(*worldMapAt(game.world, i), game.activity[static_cast<size_t>(i)]);
        game.activity[static_cast<size_t>(i)] = 0;
    }
    // SelfScope keeps self set to ActiveGame's value for both the ACTIVE trigger and the container
    // tick.
    SelfScope self(L, game.handle);
    callTrigger(*game.scripts, STAGE_TRIGGER_ACTIVE);
    containerTick(*game.scripts);
}

void gameDraw(GameInstance& game) {
    for (int32_t i = 0; i < game.screens.count; ++i) {
        ScreenSlot& slot = game.screens.slots[i];
        MapInstance* map = lookedAtMap(game, slot);
        if (!map) continue;
        // Per screen, the viewport is pushed, the camera is updated and clamped to the map's
        // cameraBounds before drawing, and the camera and viewport are ended in reverse order.
        pushViewportRect(*slot.viewport);
        cameraUpdate(*slot.camera);
        mapLimitCamera(map->data.cameraBounds, *slot.camera);
        mapDraw(*map, slot.id);
        cameraEnd(*slot.camera);
        popViewport(slot.viewport);
    }
    // Animation runs after every screen has drawn, once for each screen looking at a map.
    for (int32_t i = 0; i < game.screens.count; ++i) {
        if (MapInstance* map = lookedAtMap(game, game.screens.slots[i])) mapAnimate(*map);
    }
    // Moves are applied only after drawing and then cleared, so a frame draws every map as it
    // stood before its moves.
    for (const PendingMove& move : game.pendingMoves)
        worldApplyMove(game.world, move);
    game.pendingMoves.clear();
}

void gameClose(GameInstance& game) {
    // EXIT runs first, while the scripts, players and world still exist.
    gameRunTrigger(game, STAGE_TRIGGER_EXIT);
    gameTearDown(game);
}

void gameBuildAllGrids(GameInstance& game) {
    for (int32_t i = 0; i < worldMapCount(game.world); ++i)
        mapBuildGrid(*worldMapAt(game.world, i));
}

void gameTearDown(GameInstance& game) {
    lua_State* L = luaState();
    gamePlayersClose(L, game);
    screensDestroy(game.screens);
    staleScreens(L, game.screens);
    containerDestroy(game.scripts);
    // Pending moves are dropped before arc2Destroy, and the world element is staled before its
    // maps go.
    dropPendingMoves(L, game);
    game.activity.clear();
    game.mapsTable.reset();
    staleCachedElement(L, game.worldHandle);
    arc2Destroy(game.world);
    // The music fades on over the menu the game returns to; its sounds stop as their
    // objects go.
    stopMusic(kGameCloseFadeMs);
    releaseGameObjects();
    texturePackingClose();
    forgetGame(L, game);
    // The saved environment is moved out before the instance is deleted; it is restored only after
    // worldState().game is null, and gameClosed runs last.
    SavedEnvironment saved = std::move(game.environment);
    delete worldState().game;
    worldState().game = nullptr;
    restoreEnvironment(L, saved);
    if (worldState().gameClosed) worldState().gameClosed();
}

} // namespace qm
