/*
 * limitViewAxis applies the high bound first, then the low one, so the low bound wins any
 * conflict; sums are taken in 64 bits. Example: view 90, low 0, high 100, extent 20 gives 80.
 */
#include "world/cameras/camera_limits.h"

#include "gfx/viewport.h"

namespace qm {
namespace {

bool isInfinite(int32_t edge) {
    return edge == kLengthPlusInfinity || edge == kLengthMinusInfinity;
}

} // namespace

int32_t limitViewAxis(int32_t view, int32_t low, int32_t high, int32_t extent) {
    bool hasLow = !isInfinite(low), hasHigh = !isInfinite(high);
    if (hasLow && hasHigh && int64_t{high} - low < extent) return low;
    if (hasHigh && int64_t{view} + extent > high) view = high - extent;
    if (hasLow && view < low) view = low;
    return view;
}

} // namespace qm
