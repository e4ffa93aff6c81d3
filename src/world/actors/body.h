#pragma once
// Bodies: actor instances that fall and stand on tiles.
//
// An instance is a body while the sprite its newest action shows has a COLLISIONBOX. The
// box is in the sprite image's own pixels, (0,0) the top-left corner of the image where it
// is drawn, x2 and y2 exclusive; in the world it covers [position + 60 * x1, position + 60 *
// x2) in 1/60 pixel, and likewise for y. Everything here is integer arithmetic in 1/60
// pixel, in 64 bits, so no box or move of any size overflows.
//
// What a map hands to the motion step (BodyWorld) lives as long as one update: the map's
// gravity, its cells' solidity and its movement limits. A null BodyWorld is a map with
// nothing to apply: instances move exactly as the motion modifiers say.
//
// The rules of one update, for a body:
//   - gravity is added to the vertical velocity with the acceleration, unless the body was
//     ON_GROUND after its previous update, so the velocity modifiers can cap it;
//   - a body whose box overlaps a LIQUID cell when the update begins moves only three
//     quarters of the update's move (toward zero); its velocity is left alone, so it
//     wades and jumps at three quarters of its speed and can still leap out;
//   - the update's whole move (from before the position step to after the position
//     modifiers) is swept along x, then along y. Only cells the box's leading edge newly
//     enters can stop it, so nothing is ever checked twice and no wall is skipped however
//     fast the body goes; a body that starts overlapping a solid cell is not pushed out of
//     it: it may leave by any side that is free. SOLID stops a move along either axis;
//     PLATFORM stops only a downward move, and every row a downward move newly enters lies
//     below where the box was before the move. A stopped body stands at the contact and
//     its velocity on that axis becomes 0;
//   - cells outside the map are empty: a body beyond the map's edge falls freely;
//   - then the movement limits, then the state flags: ON_GROUND when the box's bottom
//     edge lies exactly on the top of a SOLID or PLATFORM cell under it and the body is not
//     rising; MIDAIR otherwise; JUST_LANDED when ON_GROUND and it was not after the
//     previous update; SLIDING when not ON_GROUND and a SOLID cell stopped this update's x
//     move. JUST_RECEIVED_DAMAGE is cleared (the hit pass sets it again); JUST_DIED is
//     left to scripts.
// Movement limits hold every instance of the map: a body by its box, any other by its
// position; an instance held at a limit has its velocity on that axis set to 0.
#include <cstdint>

#include "defs/scalars.h"

namespace qm {

struct ActorInstance;
struct Sprite;

constexpr int64_t kTileSubpixels = 16 * 60; // one tile, 16 world pixels, in 1/60 pixel

// The solidity code of every cell of a map, row by row (gfx/tileset.h's codes; 0 where
// nothing is placed).
struct SolidityView {
    const uint8_t* cells = nullptr;
    int32_t width = 0; // in tiles
    int32_t height = 0;
};

// The limits of one axis in world pixels: low <= coordinate < high where present.
struct AxisLimits {
    bool hasLow = false;
    bool hasHigh = false;
    int64_t low = 0;
    int64_t high = 0;
};

struct BodyWorld {
    int32_t gravity = 0;   // 1/60 pixel per update per update, positive downwards
    SolidityView solidity; // the map's cells
    AxisLimits limits[2];  // movement limits along x and y
};

// The sprite the newest action shows, or null when none runs.
const Sprite* shownSprite(const ActorInstance& instance);
// The collision box of the sprite the instance shows, or null when it is no body.
const IntRect* bodyBox(const ActorInstance& instance);

// Whether the box overlaps a LIQUID cell.
bool bodyInLiquid(const ActorInstance& instance, const IntRect& box, const SolidityView& cells);

// Sweeps the move from start to the instance's position (three quarters of it when slowed)
// against the cells, applies the movement limits and sets the state flags (box null: only
// the limits, by position).
void bodyResolve(ActorInstance& instance, const IntRect* box, const IntPair& start, bool slowed,
                 const BodyWorld& world);

// Which of the stronger solidity wins in a cell: SOLID, then PLATFORM, then LIQUID, then
// NONSOLID; true when a is stronger than b.
bool solidityStronger(uint32_t a, uint32_t b);

} // namespace qm
