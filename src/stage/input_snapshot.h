#pragma once
// The per-frame input snapshot, as every stage reads it.
//
// The application fills it from SDL's events at the start of each frame (app/input.h);
// the stages read it through frameInput() (stage/stage_kind.h). PressedKeys holds the
// key-downs of this frame only; HeldKeys every key that went down and is still down with
// the same modifiers. Readers consume a slot or a mouse flag by clearing it, so no later
// reader in the same frame sees it. Each connected pad fills its own slots after the
// keyboard's (defs/key_slots.h).
#include <cstdint>
#include <string>

#include "defs/key_slots.h"

namespace qm {

enum MouseEventBit : uint32_t {
    MOUSE_MOVED = 2,
    MOUSE_LEFT_PRESSED = 4,
    MOUSE_LEFT_RELEASED = 8,
    MOUSE_RIGHT_PRESSED = 16,
    MOUSE_RIGHT_RELEASED = 32,
};

struct KeyArray {
    uint8_t slots[kInputSlotCount]{}; // 0 = not tracked, else KeySlotBit values
    bool empty = true;                // no slot is set (lets a frame skip clearing)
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

// Takes a press of the button on any pad, the lowest-numbered first (menus and the pause
// key listen to every pad).
inline bool takeAnyPadPress(KeyArray& pressed, int button) {
    if (pressed.empty) return false;
    for (int pad = 1; pad <= kMaxPads; ++pad)
        if (takePress(pressed, padSlot(pad, button), 0)) return true;
    return false;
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
