#include "core/drawing_pools.h"

#include "core/engine_state.h"

namespace qm {

void createDrawingPools(const DrawingPoolSlotSizes& sizes) {
    DrawingPools& pools = engine().containers.drawing;
    poolCreate(pools.animationSequences, sizes.animationSequence, kDrawingPoolInitialSlots);
    poolCreate(pools.tilePlacements, sizes.tilePlacement, kDrawingPoolInitialSlots);
    poolCreate(pools.tileKinds, sizes.tileKind, kDrawingPoolInitialSlots);
    poolCreate(pools.canvasLayers, sizes.canvasLayer, kDrawingPoolInitialSlots);
}

void destroyDrawingPools() {
    DrawingPools& pools = engine().containers.drawing;
    poolDestroy(pools.canvasLayers);
    poolDestroy(pools.tileKinds);
    poolDestroy(pools.tilePlacements);
    poolDestroy(pools.animationSequences);
}

} // namespace qm
