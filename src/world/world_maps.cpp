/*
 * Reads a game's world through its Arc2 and moves actor instances between its maps. A move
 * rewrites the instance lists of the maps involved and also the name in the instance's current-map
 * field.
 */
#include "world/world_maps.h"

#include <algorithm>

#include "core/arc2.h"
#include "core/error.h"
#include "core/nvar.h"
#include "world/actors/actor_instance_definition.h"
#include "world/map_instance.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "2F8B61D4C07A3E9";

void removeFrom(MapInstance& map, ActorInstance* instance) {
    auto found = std::find(map.instances.begin(), map.instances.end(), instance);
    // An instance missing from the map its current-map field names is fatal.
    if (found == map.instances.end())
        FATAL("Failed to find %s in %s", instance->name.c_str(), map.data.name.c_str());
    map.instances.erase(found);
}

} // namespace

int32_t worldMapCount(const Arc2* world) {
    // Unlike worldMapNamed, this does not accept a null world.
    return world->count;
}

MapInstance* worldMapAt(const Arc2* world, int32_t index) {
    return static_cast<MapInstance*>(arc2At(world, index, NVar_MAPINSTANCE));
}

MapInstance* worldMapNamed(const Arc2* world, const char* name) {
    return world ? static_cast<MapInstance*>(arc2Get(world, name, NVar_MAPINSTANCE)) : nullptr;
}

void worldApplyMove(Arc2* world, const PendingMove& move) {
    MapInstance* old = nullptr;
    if (*move.currentMap) {
        // The old map is found from the name before that name is overwritten below, and a name not
        // in the world is fatal.
        old = static_cast<MapInstance*>(arc2Get(world, *move.currentMap, NVar_MAPINSTANCE));
        if (!old) FATAL_BARE();
    }
    if (move.target) {
        move.target->instances.push_back(move.instance);
        *move.currentMap = move.target->data.name.c_str();
    } else {
        *move.currentMap = nullptr;
    }
    // Removal comes after the push, so a move within the same map finds the original entry first
    // and leaves the instance in the list once, at its end.
    if (old) removeFrom(*old, move.instance);
}

} // namespace qm
