#pragma once
// The four slot pools of the drawing side. Animation sequences, tile placements, tile
// kinds and canvas layers are pointed at by Lua handles and by each other, so they are
// taken from these pools and keep their addresses while they exist.
//
// Lifetime: created once at start-up (256 initial slots each, in the order of the fields
// below) and destroyed at shutdown in the reverse order. The pools live in the EngineState.
#include <cstdint>

#include "core/slot_pool.h"

namespace qm {

struct DrawingPools {
    SlotPool animationSequences; // AnimationSequence records
    SlotPool tilePlacements;     // TilePlacement records
    SlotPool tileKinds;          // TileKind records
    SlotPool canvasLayers;       // CanvasLayer records
};

// Slot sizes are those of the records the graphics side stores: start-up passes
// sizeof of each record.
struct DrawingPoolSlotSizes {
    uint64_t animationSequence;
    uint64_t tilePlacement;
    uint64_t tileKind;
    uint64_t canvasLayer;
};

constexpr uint32_t kDrawingPoolInitialSlots = 256;

void drawingPoolsCreate(const DrawingPoolSlotSizes& sizes);
void drawingPoolsDestroy();

} // namespace qm
