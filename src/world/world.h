#pragma once
// The world of the running game: its map instances in world order, the placement of actor
// instances into them and the queries over them.
//
// The World is an Arc2 of map instances keyed by name, filled while the game launches and
// then locked; its index order (the Arc2's) is the world order in which maps are updated,
// searched and reported. Placement while the game is still launching (frame counter 0)
// takes effect at once; later placements are queued as pending moves and applied after
// the frame's draw, so that no map's instance list changes during an update or a draw.
#include <cstdint>

namespace qm {

struct ActorInstance;
struct Arc2;
struct GameInstance;
struct MapInstance;

// A queued change of an actor instance's map.
struct PendingMove {
    ActorInstance* instance = nullptr; // the instance to move
    const char** currentMap = nullptr; // its current-map field
    MapInstance* target = nullptr;     // where it goes; null: out of every map
};

// The running game, or null.
GameInstance* activeGame();

// Map count and the map at a world index of a locked world.
int32_t worldMapCount(const Arc2* world);
MapInstance* worldMapAt(const Arc2* world, int32_t index);
// The map of that name in the running game's world, or null (also when no game runs).
MapInstance* worldFindMap(const char* name);

// Marks the map looked at in this frame; a name not in the world is fatal.
void worldMarkActive(const char* mapName);
// The first instance called name in world order (each map's instances in order), skipping
// instances of another type tag unless typeTag is 0; null when none or when no game runs.
ActorInstance* worldFindInstance(uint32_t typeTag, const char* name);
void worldApplyMove(Arc2* world, const PendingMove& move);

// The placement the definition reader calls when an instance's IN_MAP is read.
void placeActorInstance(ActorInstance& instance, const char* mapName);

} // namespace qm
