#pragma once
// What a map applies to its actor instances in one update: its gravity, its cells'
// solidity and its movement bounds, gathered into the BodyWorld the motion step reads
// (world/actors/body.h), and the camera bounds a screen's camera keeps to.
//
// Bounds limit only where the MAP group gave them: a finished map fills unset bounds with
// the whole map, and applying those would move every camera near a map's edge. Within a
// given rectangle an infinite corner or extent limits nothing on its side: the low edge is
// the corner, the high edge the corner plus the extent, where both are finite.
#include <vector>

#include "world/actors/body.h"
#include "world/map_solidity.h"

namespace qm {

struct ActorInstance;
struct CameraInstance;
struct MapBounds;
struct MapDefinition;

// The limits of x (axis 0) or y (axis 1) of the bounds, none when not given.
AxisLimits boundsLimits(const MapBounds& bounds, int axis);

// Brings a map's BodyWorld up to date before its actors' update (its cells only when one of
// its instances may be a body).
void mapPrepareBodies(BodyWorld& world, MapSolidity& solidity, const MapDefinition& map,
                      const std::vector<ActorInstance*>& instances);

// Keeps the current camera's view (window pixels, the current area's size) inside the map's
// camera bounds, after the camera's update: the camera and the drawing state both move.
void mapLimitCamera(const MapBounds& cameraBounds, CameraInstance& camera);

} // namespace qm
