#pragma once
// The key slots: how keys are numbered wherever they are named or tracked.
//
// Keys are tracked in 51 slots (digits, letters, then the named keys); a slot's value is
// a set of KeySlotBit flags. The definition language names keys by slot (key_table,
// keys), and the per-frame input snapshot (stage/input_snapshot.h) holds a value per
// slot, so the numbering sits here, below both.
//
// Gamepads follow the keyboard: pad N (numbered from 1) has the 14 slots from
// kKeySlotCount + 14 (N - 1), one per PadButton. A pad key's code names the button alone
// (its slot number is pad 1's); whoever reads it picks the pad (padSlot). Pad slots never
// record modifiers.
#include <cstdint>

namespace qm {

constexpr int kKeySlotCount = 51;   // keyboard slots
constexpr int kPadButtonCount = 14; // slots of one pad
constexpr int kMaxPads = 32;        // pads numbered at once; a pad past them is not read
constexpr int kKeyNameCount = kKeySlotCount + kPadButtonCount; // keyboard, then pad names
constexpr int kInputSlotCount = kKeySlotCount + kPadButtonCount * kMaxPads;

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

// The inputs of a pad, in slot order. The d-pad directions are also driven by the left
// stick past its dead zone, the triggers count past half way.
enum PadButton : int {
    PAD_BUTTON_A,
    PAD_BUTTON_B,
    PAD_BUTTON_X,
    PAD_BUTTON_Y,
    PAD_BUTTON_START,
    PAD_BUTTON_BACK,
    PAD_BUTTON_LB,
    PAD_BUTTON_RB,
    PAD_BUTTON_LT,
    PAD_BUTTON_RT,
    PAD_BUTTON_LEFT,
    PAD_BUTTON_RIGHT,
    PAD_BUTTON_UP,
    PAD_BUTTON_DOWN,
};

// The slot of a pad's button; pad from 1 to kMaxPads.
constexpr int padSlot(int pad, int button) {
    return kKeySlotCount + kPadButtonCount * (pad - 1) + button;
}

} // namespace qm
