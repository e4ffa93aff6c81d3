/*
 * Turns a map's bounds, gravity and cells into what its bodies and cameras obey. boundsLimits
 * reads one axis of a bounds rectangle. mapPrepareBodies uses it for the movement bounds on every
 * update, and it refreshes the solidity table only when some instance's actor has a collision box.
 * mapLimitCamera uses it for the camera bounds, scaled into window pixels.
 */
#include "world/map_physics.h"

#include <algorithm>

#include "gfx/viewport.h"
#include "gfx/window.h"
#include "world/actors/actor_definition.h"
#include "world/actors/actor_instance_definition.h"
#include "world/cameras/camera_instance.h"
#include "world/cameras/camera_limits.h"
#include "world/map_definition.h"

namespace qm {
namespace {

bool isFinite(int32_t value) {
    return value != kRectanglePlusInfinity && value != kRectangleMinusInfinity;
}

// Whether any sprite of the instance's actor has a collision box: such an instance may be
// a body by the time its motion step runs, so the map's cells must be ready.
bool mayBeBody(const ActorInstance& instance) {
    // An instance without a parent actor has no sprites to check and counts as no body here.
    if (!instance.parent) return false;
    const NamedRecords<Sprite>& sprites = instance.parent->sprites;
    for (std::size_t i = 0; i < sprites.count(); ++i) {
        if (sprites.at(i).collisionBox.x1 != kUnsetInteger) return true;
    }
    return false;
}

// One limit in window pixels for the camera, or an infinity marker.
int32_t viewEdge(bool present, int64_t pixels, int32_t marker) {
    if (!present) return marker;
    // Example: a bound of 100 world pixels at scale 2 becomes 200; the clamp keeps any finite
    // result strictly inside the infinity markers, so it is never read as unlimited.
    const int64_t scaled = pixels * graphicsState().scale;
    return static_cast<int32_t>(
        std::clamp<int64_t>(scaled, kLengthMinusInfinity + 1, kLengthPlusInfinity - 1));
}

} // namespace

AxisLimits boundsLimits(const MapBounds& bounds, int axis) {
    AxisLimits limits;
    if (!bounds.given) return limits;
    const int32_t corner = axis == 0 ? bounds.x : bounds.y;
    const int32_t extent = axis == 0 ? bounds.width : bounds.height;
    limits.hasLow = isFinite(corner);
    limits.low = corner;
    // The high edge needs a finite corner as well as a finite extent, and the sum is taken in 64
    // bits, so a large corner plus a large extent cannot wrap.
    limits.hasHigh = isFinite(corner) && isFinite(extent);
    limits.high = int64_t{corner} + extent;
    return limits;
}

void mapPrepareBodies(BodyWorld& world, MapSolidity& solidity, const MapDefinition& map,
                      const std::vector<ActorInstance*>& instances) {
    world.gravity = map.gravity;
    for (int axis = 0; axis < 2; ++axis)
        world.limits[axis] = boundsLimits(map.movementBounds, axis);
    // When no body is possible, the solidity table is neither made nor refreshed and the motion
    // step gets an empty view.
    if (std::none_of(instances.begin(), instances.end(),
                     [](const ActorInstance* instance) { return mayBeBody(*instance); })) {
        world.solidity = SolidityView{};
        return;
    }
    mapSolidityRefresh(solidity, *map.canvas, map.width, map.height);
    world.solidity = mapSolidityView(solidity);
}

void mapLimitCamera(const MapBounds& bounds, CameraInstance& camera) {
    if (!bounds.given) return;
    GraphicsState& g = graphicsState();
    const AxisLimits x = boundsLimits(bounds, 0);
    const AxisLimits y = boundsLimits(bounds, 1);
    camera.viewX = limitViewAxis(camera.viewX, viewEdge(x.hasLow, x.low, kLengthMinusInfinity),
                                 viewEdge(x.hasHigh, x.high, kLengthPlusInfinity), g.screen.area.w);
    camera.viewY = limitViewAxis(camera.viewY, viewEdge(y.hasLow, y.low, kLengthMinusInfinity),
                                 viewEdge(y.hasHigh, y.high, kLengthPlusInfinity), g.screen.area.h);
    // The drawing state follows the limited view, so the frame is drawn from where the camera now
    // stands.
    g.camera.x = camera.viewX;
    g.camera.y = camera.viewY;
}

} // namespace qm
