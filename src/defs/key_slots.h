#pragma once
// The key slots and the per-frame input snapshot, as every reader sees them.
//
// Keys are tracked in 51 slots (digits, letters, then the named keys); a slot's value is
// a set of KeySlotBit flags. The definition language names keys by slot (key_table,
// keys), the stages read and consume slots, and the application fills them from SDL's
// events each frame (app/input.h), so the table sits here, below all of them.
//
// PressedKeys holds the key-downs of this frame only; HeldKeys every key that went down
// and is still down with the same modifiers. Readers consume a slot or a mouse flag by
// clearing it, so no later reader in the same frame sees it.
#include <cstdint>
#include <string>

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

enum MouseEventBit : uint32_t {
    MOUSE_MOVED = 2,
    MOUSE_LEFT_PRESSED = 4,
    MOUSE_LEFT_RELEASED = 8,
    MOUSE_RIGHT_PRESSED = 16,
    MOUSE_RIGHT_RELEASED = 32,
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

struct KeyArray {
    uint8_t slots[kKeySlotCount]{}; // 0 = not tracked, else KeySlotBit values
    bool empty = true;              // no slot is set (lets a frame skip clearing)
    void clear() {
        for (uint8_t& slot : slots)
            slot = 0;
        empty = true;
    }
};

// Takes a fresh press of the slot made with exactly these modifiers (a KeySlotBit set
// shifted down by two, 0 for none): true, and no later reader sees it; false otherwise.
inline bool takePress(KeyArray& pressed, int slot, uint8_t modifiers) {
    uint8_t& value = pressed.slots[slot];
    if (value == 0 || (value >> 2) != modifiers) return false;
    value = 0;
    return true;
}

enum TextInputBit : uint8_t {
    TEXT_WANTED_NOW = 1,    // set by the menu update during this frame
    TEXT_WANTED_BEFORE = 2, // the previous frame wanted it
};

struct InputSnapshot {
    bool inputAllowed = true; // cleared for stages below one that captures input
    int32_t mouseX = 0;       // pointer in window pixels, read at the start of the frame
    int32_t mouseY = 0;
    uint32_t mouseEvents = 0; // MouseEventBit flags of this frame
    KeyArray pressed;         // PressedKeys
    KeyArray held;            // HeldKeys
    uint8_t modifiers = 0;    // KEY_SHIFT | KEY_ALT | KEY_CTRL held now
    uint8_t textInput = 0;    // TextInputBit flags
    std::string typedText;    // text of all text-input events of the frame
};

} // namespace qm
