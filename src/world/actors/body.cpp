/*
 * Moves an actor's collision box through a map's solidity grid in 1/60 pixel. bodyResolve takes
 * the position from before motion and the target the motion update left in instance.position. It
 * sweeps the box along x and then y, stopping at the first blocking line of cells and zeroing the
 * velocity of each blocked axis. It then keeps the box inside the world's limits and recomputes
 * the state flags. The box comes from the sprite the newest action shows, and without one only the
 * limits apply.
 */
#include "world/actors/body.h"

#include <algorithm>

#include "defs/condition.h"
#include "gfx/tileset.h"
#include "world/actors/actor_definition.h"
#include "world/actors/actor_instance_definition.h"

namespace qm {
namespace {

constexpr int64_t kSubpixels = 60;

// A box in 1/60 pixel, end-exclusive, indexed by axis (0 x, 1 y).
struct WorldBox {
    int64_t low[2];
    int64_t high[2];
};

// Rounds toward negative infinity where C++ truncates: floorDiv(-1, 60) is -1 while -1 / 60 is 0,
// so an edge just left of 0 falls in cell -1.
int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64_t component(const IntPair& pair, int axis) {
    return axis == 0 ? pair.x : pair.y;
}

WorldBox worldBox(const IntPair& position, const IntRect& box) {
    // Box offsets are pixels from the position, scaled by 60: position x 180 with box x1 0 and x2
    // 16 gives [180, 1140).
    return WorldBox{{position.x + kSubpixels * box.x1, position.y + kSubpixels * box.y1},
                    {position.x + kSubpixels * box.x2, position.y + kSubpixels * box.y2}};
}

// The cells [first, last] of one axis that a span [low, high) covers, clipped to [0, size).
struct CellSpan {
    int64_t first;
    int64_t last;
};

CellSpan clipSpan(int64_t first, int64_t last, int32_t size) {
    return CellSpan{std::max<int64_t>(first, 0), std::min<int64_t>(last, int64_t{size} - 1)};
}

CellSpan coveredSpan(int64_t low, int64_t high, int32_t size) {
    // high - 1 is used because the span is end-exclusive: with T as kTileSubpixels, [0, 2T) covers
    // cells 0 and 1, not 2. A span wholly outside the grid clips to first > last.
    return clipSpan(floorDiv(low, kTileSubpixels), floorDiv(high - 1, kTileSubpixels), size);
}

int32_t axisSize(const SolidityView& cells, int axis) {
    return axis == 0 ? cells.width : cells.height;
}

uint8_t cellAt(const SolidityView& cells, int axis, int64_t along, int64_t across) {
    const int64_t x = axis == 0 ? along : across;
    const int64_t y = axis == 0 ? across : along;
    // Cells are stored row-major, with width cells to a row.
    return cells.cells[y * cells.width + x];
}

// Whether any cell of the line `along` (across the span) holds a code that blocks.
bool lineBlocks(const SolidityView& cells, int axis, int64_t along, const CellSpan& across,
                bool platformsBlock) {
    for (int64_t k = across.first; k <= across.last; ++k) {
        const uint8_t code = cellAt(cells, axis, along, k);
        if (code == SOLIDITY_SOLID || (platformsBlock && code == SOLIDITY_PLATFORM)) return true;
    }
    return false;
}

// Moves the box by delta along axis, stopping at the first line of cells its leading edge
// enters that blocks. Returns the move made; blocked tells whether it was cut short.
int64_t sweepAxis(const SolidityView& cells, const WorldBox& box, int axis, int64_t delta,
                  bool& blocked) {
    blocked = false;
    if (delta == 0 || !cells.cells) return delta;
    const int other = 1 - axis;
    const CellSpan across = coveredSpan(box.low[other], box.high[other], axisSize(cells, other));
    if (across.first > across.last) return delta;
    const int32_t size = axisSize(cells, axis);
    if (delta > 0) {
        const int64_t edge = box.high[axis];
        const CellSpan entered = clipSpan(floorDiv(edge - 1, kTileSubpixels) + 1,
                                          floorDiv(edge - 1 + delta, kTileSubpixels), size);
        for (int64_t line = entered.first; line <= entered.last; ++line) {
            // Platforms block only a downward move on y; moving up or sideways passes through
            // them.
            if (lineBlocks(cells, axis, line, across, axis == 1)) {
                blocked = true;
                return line * kTileSubpixels - edge;
            }
        }
        return delta;
    }
    const int64_t edge = box.low[axis];
    // For a negative move, lines are checked nearest first, and a block returns a move that puts
    // the low edge on the blocking line's upper boundary, (line + 1) * T.
    const int64_t first = floorDiv(edge + delta, kTileSubpixels);
    const int64_t last = floorDiv(edge, kTileSubpixels) - 1;
    for (int64_t line = std::min<int64_t>(last, int64_t{size} - 1);
         line >= std::max<int64_t>(first, 0); --line) {
        if (lineBlocks(cells, axis, line, across, false)) {
            blocked = true;
            return (line + 1) * kTileSubpixels - edge;
        }
    }
    return delta;
}

// Standing: the box's bottom edge on the top of a SOLID or PLATFORM cell below it.
bool standsOnGround(const SolidityView& cells, const WorldBox& box) {
    // Only a bottom edge lying exactly on a cell boundary can stand. With high at 3T, the row
    // checked is 3, the one just below the box, and platforms count.
    if (!cells.cells || box.high[1] % kTileSubpixels != 0) return false;
    const int64_t row = box.high[1] / kTileSubpixels;
    if (row < 0 || row >= cells.height) return false;
    const CellSpan columns = coveredSpan(box.low[0], box.high[0], cells.width);
    return columns.first <= columns.last && lineBlocks(cells, 1, row, columns, true);
}

int32_t& componentRef(IntPair& pair, int axis) {
    return axis == 0 ? pair.x : pair.y;
}

// Keeps [low, high) of the instance within the limits by shifting its position; where the
// limits are narrower than the span, its low edge sits on the lower limit.
void limitAxis(ActorInstance& instance, int axis, const AxisLimits& limits, int64_t low,
               int64_t high) {
    const int64_t lowest = limits.low * kSubpixels;
    const int64_t highest = limits.high * kSubpixels;
    int64_t shift = 0;
    // The upper limit is applied first and the lower one may override it; with highest 600 and
    // high 660, the shift is -60.
    if (limits.hasHigh && high > highest) shift = highest - high;
    if (limits.hasLow && low + shift < lowest) shift = lowest - low;
    if (shift == 0) return;
    int32_t& position = componentRef(instance.position, axis);
    position = static_cast<int32_t>(position + shift);
    componentRef(instance.velocity, axis) = 0;
}

void applyLimits(ActorInstance& instance, const IntRect* box, const BodyWorld& world) {
    for (int axis = 0; axis < 2; ++axis) {
        const AxisLimits& limits = world.limits[axis];
        if (!limits.hasLow && !limits.hasHigh) continue;
        const int64_t position = component(instance.position, axis);
        if (box) {
            const WorldBox span = worldBox(instance.position, *box);
            limitAxis(instance, axis, limits, span.low[axis], span.high[axis]);
        } else {
            // A point at pixel p occupies [60p, 60p + 60) of the bounds.
            limitAxis(instance, axis, limits, position, position + 1);
        }
    }
}

uint32_t stateAfterMove(const ActorInstance& instance, bool onGround, bool slidAlongWall) {
    // Of the old bits only JUST_DIED is carried over. JUST_LANDED needs ON_GROUND to have been
    // clear before, SLIDING needs the body midair with its x move blocked, and
    // JUST_RECEIVED_DAMAGE is dropped.
    uint32_t flags = instance.stateFlags & STATE_JUST_DIED;
    if (onGround) {
        flags |= STATE_ON_GROUND;
        if (!(instance.stateFlags & STATE_ON_GROUND)) flags |= STATE_JUST_LANDED;
    } else {
        flags |= STATE_MIDAIR;
        if (slidAlongWall) flags |= STATE_SLIDING;
    }
    return flags;
}

} // namespace

const Sprite* shownSprite(const ActorInstance& instance) {
    if (instance.actions.count == 0 || !instance.parent) return nullptr;
    const int32_t frame = instance.actions.slots[0].frame;
    const ActorObject& actor = *instance.parent;
    // The frame of slot 0 is a sprite number, and a frame outside the parent's sprites shows no
    // sprite.
    if (frame < 0 || static_cast<std::size_t>(frame) >= actor.sprites.count()) return nullptr;
    return &actor.sprites.at(static_cast<std::size_t>(frame));
}

const IntRect* bodyBox(const ActorInstance& instance) {
    const Sprite* sprite = shownSprite(instance);
    // An unset collision box (x1 unset) means the sprite has no body.
    if (!sprite || sprite->collisionBox.x1 == kUnsetInteger) return nullptr;
    return &sprite->collisionBox;
}

bool bodyInLiquid(const ActorInstance& instance, const IntRect& box, const SolidityView& cells) {
    if (!cells.cells) return false;
    const WorldBox span = worldBox(instance.position, box);
    const CellSpan columns = coveredSpan(span.low[0], span.high[0], cells.width);
    const CellSpan rows = coveredSpan(span.low[1], span.high[1], cells.height);
    for (int64_t row = rows.first; row <= rows.last; ++row) {
        for (int64_t column = columns.first; column <= columns.last; ++column) {
            if (cells.cells[row * cells.width + column] == SOLIDITY_LIQUID) return true;
        }
    }
    return false;
}

void bodyResolve(ActorInstance& instance, const IntRect* box, const IntPair& start, bool slowed,
                 const BodyWorld& world) {
    if (!box) {
        applyLimits(instance, nullptr, world);
        return;
    }
    const IntPair target = instance.position;
    IntPair reached = start;
    bool blocked[2] = {false, false};
    for (int axis = 0; axis < 2; ++axis) {
        int64_t delta = component(target, axis) - component(start, axis);
        // A slowed move keeps three quarters of its distance, truncated toward zero: 100 becomes
        // 75 and -100 becomes -75.
        if (slowed) delta = delta * 3 / 4;
        const int64_t moved =
            sweepAxis(world.solidity, worldBox(reached, *box), axis, delta, blocked[axis]);
        componentRef(reached, axis) = static_cast<int32_t>(component(start, axis) + moved);
        if (blocked[axis]) componentRef(instance.velocity, axis) = 0;
    }
    instance.position = reached;
    applyLimits(instance, box, world);
    const bool rising = instance.velocity.y < 0;
    // A rising body is never on ground, even when its bottom touches the top of a cell.
    const bool onGround =
        !rising && standsOnGround(world.solidity, worldBox(instance.position, *box));
    instance.stateFlags = stateAfterMove(instance, onGround, blocked[0]);
}

bool solidityStronger(uint32_t a, uint32_t b) {
    // Rank by strength: unset and NONSOLID 0, LIQUID 1, PLATFORM 2, SOLID 3.
    auto rank = [](uint32_t code) {
        switch (code) {
        case SOLIDITY_SOLID:
            return 3;
        case SOLIDITY_PLATFORM:
            return 2;
        case SOLIDITY_LIQUID:
            return 1;
        default:
            return 0;
        }
    };
    // The comparison is strict, so equal ranks, such as unset against NONSOLID, give false.
    return rank(a) > rank(b);
}

} // namespace qm
