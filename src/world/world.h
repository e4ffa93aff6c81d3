#pragma once
// The world of the running game (world_maps.h): the placement of actor instances into its
// maps and the queries scripts and screens make of it. Every query answers "none" while
// no game runs.
#include <cstdint>

namespace qm {

struct ActorInstance;
struct GameInstance;
struct MapInstance;

// The running game, or null.
GameInstance* activeGame();

// The map of that name in the running game's world, or null (also when no game runs).
MapInstance* worldFindMap(const char* name);

// Marks the map looked at in this frame; a name not in the world is fatal.
void worldMarkActive(const char* mapName);
// The first instance called name in world order (each map's instances in order), skipping
// instances of another type tag unless typeTag is 0; null when none or when no game runs.
ActorInstance* worldFindInstance(uint32_t typeTag, const char* name);

// The placement the definition reader calls when an instance's IN_MAP is read: at once
// while the game launches, else queued until after the frame's draw.
void placeActorInstance(ActorInstance& instance, const char* mapName);

} // namespace qm
