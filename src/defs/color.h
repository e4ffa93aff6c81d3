#pragma once
// A color as definitions and scripts give it: absent unless its flag is set.
#include <cstdint>

namespace qm {

struct Color {
    bool present = false; // a color whose flag is clear counts as absent
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

} // namespace qm
