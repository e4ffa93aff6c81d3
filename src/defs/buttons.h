#pragma once
// Game buttons: the sixteen virtual buttons that keymaps produce and actor controls read,
// each one bit. FORWARD and BACKWARD are relative to the actor's facing. A name may carry
// the prefix "GB_" (GB_A is the button A).
#include <cstdint>

namespace qm {

enum GameButton : uint32_t {
    BUTTON_LEFT = 1,
    BUTTON_RIGHT = 2,
    BUTTON_UP = 4,
    BUTTON_DOWN = 8,
    BUTTON_A = 16,
    BUTTON_B = 32,
    BUTTON_C = 64,
    BUTTON_X = 128,
    BUTTON_Y = 256,
    BUTTON_Z = 512,
    BUTTON_SELECT1 = 1024,
    BUTTON_SELECT2 = 2048,
    BUTTON_SELECT3 = 4096,
    BUTTON_SELECT4 = 8192,
    BUTTON_FORWARD = 16384,
    BUTTON_BACKWARD = 32768,
};

// The name of the button whose bit is 1 << index (index 0 to 15).
const char* gameButtonName(int index);

// Stores the button's bit in dest; false, with dest unchanged, for an unknown name.
bool parseGameButton(const char* text, uint32_t& dest);

// A whitespace-separated sequence "button + button + ...", stored in dest as the union of
// the buttons. A token in a button's place that names none is "Failed to interpret %s as
// game button", one in an operator's place other than "+" "Failed to interpret %s as button
// combination operator" (both recoverable). No token at all, or a trailing "+", is the fatal
// "Game button extraction failed". With singleButton (the only context in use, the parts of
// an input sequence) a second token is the fatal "Parsed button combination in undesired
// context".
void parseButtonCombination(const char* text, uint32_t& dest, bool singleButton);

} // namespace qm
