/*
 * Creates the four drawing slot pools in field order, each with the slot size the caller passes
 * and the same initial slot count, and destroys them in reverse order.
 */
#include "core/drawing_pools.h"

#include "core/container_state.h"

namespace qm {

void drawingPoolsCreate(const DrawingPoolSlotSizes& sizes) {
    DrawingPools& pools = containerState().drawing;
    poolCreate(pools.animationSequences, sizes.animationSequence, kDrawingPoolInitialSlots);
    poolCreate(pools.tilePlacements, sizes.tilePlacement, kDrawingPoolInitialSlots);
    poolCreate(pools.tileKinds, sizes.tileKind, kDrawingPoolInitialSlots);
    poolCreate(pools.canvasLayers, sizes.canvasLayer, kDrawingPoolInitialSlots);
}

// Teardown runs in the reverse of the creation order.
void drawingPoolsDestroy() {
    DrawingPools& pools = containerState().drawing;
    poolDestroy(pools.canvasLayers);
    poolDestroy(pools.tileKinds);
    poolDestroy(pools.tilePlacements);
    poolDestroy(pools.animationSequences);
}

} // namespace qm
