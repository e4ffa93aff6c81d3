#pragma once
// Map instances: one per map of a running game's world, and the one map of a map stage.
//
// A map instance works on its own copy of the MAP definition (name and canvas duplicated)
// and owns the actor instances placed in it, in placement order. Its spatial grid exists
// only while somebody looks at the map: an update with activity kMapLookedAt builds it,
// and kMapIdleLimit updates without a look drop it again; drawing a map without a grid
// builds it first with one extra update. Scripts see the map through one cached "map
// instance" element over the map's table (width, height, canvas, bgColor); releasing the
// map makes that element stale.
#include <cstdint>
#include <vector>

struct lua_State;

#include "gfx/map_grid.h"
#include "script/element.h"
#include "script/registry_ref.h"
#include "world/actors/body.h"
#include "world/map_definition.h"
#include "world/map_solidity.h"

namespace qm {

struct ActorInstance;
struct ElementType;
struct GameObject;

constexpr int32_t kMapLookedAt = 8;
constexpr int32_t kMapIdleLimit = 600;

struct MapInstance {
    MapDefinition data;                        // the copy; its name is the map's display name
    const MapDefinition* definition = nullptr; // what it was made from
    int32_t idle = 0;                          // updates without a look while the grid exists
    std::vector<ActorInstance*> instances;     // owned, in placement order
    MapGrid grid;                              // built while the map is looked at
    MapSolidity solidity;                      // cells as bodies meet them, made when needed
    BodyWorld bodies;                          // what the update applies, refreshed by it
    RegistryRef table;                         // the map's table
    CachedElement handle;                      // the cached "map instance" element
};

// A map instance of an OBJECT MAP registry entry (fatal without message for anything else).
MapInstance* mapInstanceCreate(const GameObject& entry);
// The same from a definition that is not registered (a map stage's).
MapInstance* mapInstanceFromDefinition(const MapDefinition& definition);
void mapInstanceDestroy(MapInstance* map);
// Releases an actor instance the world owned: its players control nothing from now on, its
// cameras stand where it was last, and the record goes.
void releasePlacedActor(lua_State* L, ActorInstance* instance);

// Builds the map's grid now (attaching its canvas, which resolves every tile name) unless
// it exists; nothing else of an update runs.
void mapBuildGrid(MapInstance& map);
// One update: the grid's lifetime by activity, then every actor of the map.
void mapUpdate(MapInstance& map, int32_t activity);
// Draws the map as seen by the screen into the current area: background, the tiles in
// front of the actors' layer, the actors, the tiles behind.
void mapDraw(MapInstance& map, int32_t screenId);

// The animation step of the map's canvas, at most once per engine frame (the map must have
// been drawn in this frame).
void mapAnimate(MapInstance& map);
// Sets the width or height (member of the map's data); a built grid is made again for the
// new size.
void mapResize(MapInstance& map, int32_t MapDefinition::*member, int32_t tiles);

// Pushes the map's "map instance" element.
void pushMapInstance(lua_State* L, MapInstance& map);

extern const ElementType kMapInstanceType;

} // namespace qm
