#pragma once
// The key slots: how keys are numbered wherever they are named or tracked.
//
// Keys are tracked in 51 slots (digits, letters, then the named keys); a slot's value is
// a set of KeySlotBit flags. The definition language names keys by slot (key_table,
// keys), and the per-frame input snapshot (stage/input_snapshot.h) holds a value per
// slot, so the numbering sits here, below both.
#include <cstdint>

namespace qm {

constexpr int kKeySlotCount = 51;

// Bits of a key slot value; value >> 2 is the slot's modifier set.
enum KeySlotBit : uint8_t {
    KEY_DOWN = 1,
    KEY_FRESH = 2, // the key-down was not an auto-repeat
    KEY_SHIFT = 4,
    KEY_ALT = 8,
    KEY_CTRL = 16,
};

// Slot numbers of the keys readers ask for by name.
enum KeySlotIndex : int {
    SLOT_DIGIT_0 = 0,
    SLOT_LETTER_A = 10,
    SLOT_LEFT = 36,
    SLOT_RIGHT,
    SLOT_UP,
    SLOT_DOWN,
    SLOT_RETURN,
    SLOT_SPACE,
    SLOT_TAB,
    SLOT_BACKSPACE,
    SLOT_DELETE,
    SLOT_HOME,
    SLOT_END,
    SLOT_ESCAPE,
    SLOT_CTRL,
    SLOT_ALT,
    SLOT_SHIFT,
};

} // namespace qm
