#pragma once
// The running game: launched from a GAME object, updated and drawn by its stage each frame,
// torn down when its stage closes.
//
// A launch switches the Lua globals to a fresh copy of the base environment, reads the
// game's files and creates its objects into the game set, builds the world of maps (the
// game's own maps, then those of COMMONS) and places the actor instances, sets up the
// scripts, the players and the screens and copies the stage-level functions in. Closing
// releases all of it and brings the globals saved at launch back, so nothing a game
// defines outlives it.
//
// Scripts reach the game through ActiveGame, a "game instance" element over the game's
// table (name, world, scripts, players, screens, and what scripts store); an element kept
// after its game ended reports "Expired game instance". The "world", "screens" and "map
// instance" elements of a game go stale when it closes; its players are deactivated.
#include <cstdint>
#include <vector>

#include "script/element.h"
#include "script/environment.h"
#include "script/registry_ref.h"
#include "world/screens.h"
#include "world/world_maps.h"

struct lua_State;

namespace qm {

struct ElementType;
struct GameDefinition;
struct Player;
struct ScriptContainer;

struct GameInstance {
    GameDefinition* definition = nullptr;  // the GAME object it was launched from
    uint64_t frameCounter = 0;             // 0 while launching, +1 per update
    Arc2* world = nullptr;                 // map instances by name; locked after the launch
    RegistryRef mapsTable;                 // map name -> "map instance"
    std::vector<int32_t> activity;         // per map in world order: kMapLookedAt or 0
    std::vector<PendingMove> pendingMoves; // applied after the draw
    ScriptContainer* scripts = nullptr;    // the game's copy of the definition's scripts
    std::vector<Player*> players;          // the active players, in the order they were added
    size_t nextPlayer = 0;                 // while players update: the next one's index
    RegistryRef playerTable;               // name -> "player" element; empty: none
    ScreenSet screens;                     // the screens and their cameras
    RegistryRef handle;                    // ActiveGame's value
    RegistryRef table;                     // the game's table
    CachedElement worldHandle;             // the cached "world" element
    uint64_t serial = 0;                   // the launch's serial
    SavedEnvironment environment;          // the globals at the launch
};

// Launches the game (fatal without message when a game runs already); shared mode loads
// and registers the objects only (COMMONS at start-up) and returns null.
GameInstance* gameLaunch(GameDefinition& definition, bool shared);
// Start-up: loads COMMONS in shared mode. Its objects join the global set, its folder
// becomes the base of relative paths while no game runs, and the Lua globals become the
// COMMONS environment with the stage-level functions.
void loadCommons();
// One update: the maps looked at, every map in world order, ACTIVE and installed scripts.
void gameUpdate(GameInstance& game);
// Every screen's view of its map, the canvas animations, then the pending moves.
void gameDraw(GameInstance& game);
// EXIT, then gameTearDown.
void gameClose(GameInstance& game);
// Everything the launch made, then the saved globals; no trigger runs.
void gameTearDown(GameInstance& game);
// Builds the grid of every map of the world, which resolves every tile name of the maps'
// canvases.
void gameBuildAllGrids(GameInstance& game);

// Marks the map of that name looked at in this frame; a name not in the world is fatal.
void gameMarkLookedAt(GameInstance& game, const char* mapName);

// Runs a stage trigger of the game with self set to ActiveGame's value.
void gameRunTrigger(GameInstance& game, int trigger);

extern const ElementType kGameInstanceType;
extern const ElementType kWorldType;

// The game's players (player_table.cpp).
// The game's player table and "ptable" element, filled from the definition's PLAYERS in
// dictionary order (a failure is fatal with the script message), stored as "players".
void gamePlayersSetUp(lua_State* L, GameInstance& game);
// Runs each active player's signals with "self" set to it (while input is allowed) and
// marks the map of each controlled instance looked at. Every player active when its turn
// comes gets it: removing a player does not cost the next one its turn, and a player added
// during the walk gets one too.
void gamePlayersUpdate(lua_State* L, GameInstance& game);
// Every player is deactivated; the array and the table are let go.
void gamePlayersClose(lua_State* L, GameInstance& game);
// The active player leaves the game's player array and is deactivated.
void gamePlayerRemove(lua_State* L, GameInstance& game, Player& player);

extern const ElementType kPlayerTableType;

// Pushes a new "game instance" element of the running game.
void pushGameHandle(lua_State* L, GameInstance& game);
void pushWorldHandle(lua_State* L, GameInstance& game);

} // namespace qm
