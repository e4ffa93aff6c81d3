#pragma once
// Transformations of a tile or sprite picture: flips and quarter turns, written as a
// whitespace-separated sequence of tokens composed left to right from none.
//
// The code has bit 0 for the vertical flip (VF, 1), bit 1 for the horizontal flip (HF, 2)
// and at most one turn bit: 4 one quarter turn (QR), 8 a half turn (HR), 16 three quarter
// turns (TQR). Flips and turns are composed separately: a flip token toggles its bit, a
// turn token adds its quarter turns modulo 4, and both flips together are the same picture
// as a half turn, so they are traded for two quarter turns. Hence VF HF is 8, TQR QR is 0
// and QR VF is 5.
#include <cstdint>
#include <string>

namespace qm {

class PropertyPath;

enum TransformBit : uint32_t {
    TRANSFORM_VERTICAL_FLIP = 1,
    TRANSFORM_HORIZONTAL_FLIP = 2,
    TRANSFORM_QUARTER = 4,
    TRANSFORM_HALF = 8,
    TRANSFORM_THREE_QUARTERS = 16,
};

// Fills a destination that must be 0 ("Overwriting existing value for transformation"
// otherwise). False, with dest unchanged, when a token is unknown: callers word the error.
bool parseTransformation(const char* text, uint32_t& dest);
// The same, raising "Failed to interpret %s as transformation" for an unknown token.
void interpretTransformation(const char* text, uint32_t& dest);

// The words of the set flags joined by blanks, at most one flip word (VF before HF) and at
// most one turn word (QR, else HR, else TQR); "NONE" when no flag is set.
std::string transformationText(uint32_t code);

} // namespace qm
