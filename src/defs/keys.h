#pragma once
// Key and mouse inputs as keymaps and scripts name them.
//
// A KeyCode's top two bits tell its kind. A keyboard code (0x40000000) holds the key's slot
// in bits 0..12 (the slots of the input snapshot: "0".."9", "A".."Z", LEFT ... SHIFT, then
// the pad buttons PAD_A ... PAD_DOWN numbered as pad 1's slots) and the modifier flags
// SHIFT 0x2000, ALT 0x4000, CTRL 0x8000, which a pad button never has (SHIFT+PAD_A is no
// key). A mouse code (0x80000000) holds the
// mouse input's index plus one in bits 16..29. 0 is no valid input.
//
// Key texts are tokens separated by "+" or whitespace: the first token is the key, and each
// further token turns the key so far, which must be a modifier not used yet, into its flag
// (so CTRL+SHIFT+A, SHIFT CTRL A and CTRL + A all have two modifiers and A, while SHIFT
// alone is the shift key itself). A text that is no such sequence is tried as a mouse input
// name (MOTION, LPRESS, LRELEASE, RPRESS, RRELEASE) before it is invalid.
#include <cstdint>

namespace qm {

using KeyCode = uint32_t;

enum KeyCodeBits : uint32_t {
    KEYCODE_KEYBOARD = 0x40000000,
    KEYCODE_MOUSE = 0x80000000,
    KEYCODE_KIND_MASK = 0xC0000000,
    KEYCODE_SHIFT = 0x2000,
    KEYCODE_ALT = 0x4000,
    KEYCODE_CTRL = 0x8000,
    KEYCODE_KEY_MASK = 0x1FFF,
    KEYCODE_MOUSE_SHIFT = 16,
    KEYCODE_MOUSE_MASK = 0x3FFF,
};

enum MouseInput : uint32_t {
    MOUSE_INPUT_MOTION = 0,
    MOUSE_INPUT_LEFT_PRESS = 1,
    MOUSE_INPUT_LEFT_RELEASE = 2,
    MOUSE_INPUT_RIGHT_PRESS = 3,
    MOUSE_INPUT_RIGHT_RELEASE = 4,
};

// The code of a key text; 0 when it names no key and no mouse input.
KeyCode parseKey(const char* text);

// The text of a code: "CTRL+", "ALT+", "SHIFT+" for the set flags, in that order, then the
// key's name; a mouse input's name. Written into ScratchText, valid until its next user. A
// code of no kind, a key above the last pad name or a mouse index above 4 is a fatal error.
const char* keyText(KeyCode code);

// The pad button a keyboard code names, or -1 for a keyboard key or a mouse input.
int padButtonOf(KeyCode code);

} // namespace qm
