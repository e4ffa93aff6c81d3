#pragma once
// Directions: one exact upper-case word. LEFT 1, RIGHT 2, UP 4 and DOWN 8 are bits, so
// HORIZONTAL (3) and VERTICAL (12) are their unions; FRONT 16 and BACK 32 are relative to
// the facing.
#include <cstdint>

namespace qm {

class PropertyPath;

enum DirectionBit : uint32_t {
    DIRECTION_LEFT = 1,
    DIRECTION_RIGHT = 2,
    DIRECTION_UP = 4,
    DIRECTION_DOWN = 8,
    DIRECTION_FRONT = 16,
    DIRECTION_BACK = 32,
    DIRECTION_HORIZONTAL = DIRECTION_LEFT | DIRECTION_RIGHT,
    DIRECTION_VERTICAL = DIRECTION_UP | DIRECTION_DOWN,
};

// The value of a direction word, without any report; false for anything else.
bool directionValue(const char* word, uint32_t& value);

// Fills a destination that must be 0 ("Overwriting existing value" otherwise); anything but
// a direction word is "Failed to interpret %s as direction".
void interpretDirection(const char* text, uint32_t& dest);
void readDirection(PropertyPath& path, uint32_t depth, uint32_t& dest);

} // namespace qm
