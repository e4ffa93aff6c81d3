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

#include "script/environment.h"
#include "world/screens.h"
#include "world/world.h"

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
    int mapsTable = -2;                    // registry reference: map name -> "map instance"
    std::vector<int32_t> activity;         // per map in world order: kMapLookedAt or 0
    std::vector<PendingMove> pendingMoves; // applied after the draw
    ScriptContainer* scripts = nullptr;    // the game's copy of the definition's scripts
    std::vector<Player*> players;          // the active players, in the order they were added
    size_t nextPlayer = 0;                 // while players update: the next one's index
    int playerTable = -2;                  // registry reference: name -> "player" element
    ScreenSet screens;                     // the screens and their cameras
    int handle = -2;                       // registry reference of ActiveGame's value
    int table = -2;                        // registry reference of the game's table
    int worldHandle = -2;                  // the cached "world" element
    uint64_t serial = 0;                   // the launch's serial
    SavedEnvironment environment;          // the globals at the launch
};

// Launches the game (fatal without message when a game runs already); shared mode loads
// and registers the objects only (COMMONS at start-up) and returns null.
GameInstance* gameLaunch(GameDefinition& definition, bool shared);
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

// Runs a stage trigger of the game with self set to ActiveGame's value.
void gameRunTrigger(GameInstance& game, int trigger);

extern const ElementType kGameInstanceType;
extern const ElementType kWorldType;

// Pushes a new "game instance" element of the running game.
void pushGameHandle(lua_State* L, GameInstance& game);
void pushWorldHandle(lua_State* L, GameInstance& game);

} // namespace qm
