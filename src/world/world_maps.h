#pragma once
// A game's world: the Arc2 of its map instances keyed by name, filled while the game
// launches and then locked. Its index order (the Arc2's) is the world order in which maps
// are updated, searched and reported.
//
// An actor instance changes maps through a PendingMove. Placement while the game is still
// launching takes effect at once; later placements are queued by the game and applied
// after the frame's draw, so that no map's instance list changes during an update or a
// draw.
#include <cstdint>

namespace qm {

struct ActorInstance;
struct Arc2;
struct MapInstance;

// A queued change of an actor instance's map.
struct PendingMove {
    ActorInstance* instance = nullptr; // the instance to move
    const char** currentMap = nullptr; // its current-map field
    MapInstance* target = nullptr;     // where it goes; null: out of every map
};

// Map count and the map at a world index of a locked world.
int32_t worldMapCount(const Arc2* world);
MapInstance* worldMapAt(const Arc2* world, int32_t index);
// The map of that name, or null (also for a world not built yet).
MapInstance* worldMapNamed(const Arc2* world, const char* name);
void worldApplyMove(Arc2* world, const PendingMove& move);

} // namespace qm
