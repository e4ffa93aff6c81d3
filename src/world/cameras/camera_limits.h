#pragma once
// The rule every camera with bounds follows: the view's near edge is kept so that the view
// (extent wide) lies within [low, high]; where the bounds are narrower than the view, the
// near edge sits on the lower bound. An edge that is kLengthPlusInfinity or
// kLengthMinusInfinity (gfx/viewport.h) limits nothing.
#include <cstdint>

namespace qm {

int32_t limitViewAxis(int32_t view, int32_t low, int32_t high, int32_t extent);

} // namespace qm
