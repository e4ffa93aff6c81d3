/*
 * Converts between key texts and KeyCodes in both directions. parseKey tries the keyboard reading
 * first, which splits tokens, looks each one up with keyIndex and folds modifiers with
 * modifierFlag; only when that fails does it try an exact mouse name. keyText formats a code into
 * the shared scratch text, and padButtonOf picks pad buttons out by their slot range. All three
 * share kKeyNames, whose order must follow the snapshot's slots; the static_asserts pin that order
 * at several points.
 */
#include "defs/keys.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/error.h"
#include "core/scan.h"
#include "core/text_buffer.h"
#include "defs/key_slots.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "C5AB247DE9E96AC";

// Names of the keyboard slots of the input snapshot, by slot, then of the pad buttons.
constexpr const char* kKeyNames[kKeyNameCount] = {
    "0",        "1",      "2",      "3",         "4",      "5",        "6",         "7",
    "8",        "9",      "A",      "B",         "C",      "D",        "E",         "F",
    "G",        "H",      "I",      "J",         "K",      "L",        "M",         "N",
    "O",        "P",      "Q",      "R",         "S",      "T",        "U",         "V",
    "W",        "X",      "Y",      "Z",         "LEFT",   "RIGHT",    "UP",        "DOWN",
    "ENTER",    "SPACE",  "TAB",    "BACKSPACE", "DELETE", "HOME",     "END",       "ESCAPE",
    "CTRL",     "ALT",    "SHIFT",  "PAD_A",     "PAD_B",  "PAD_X",    "PAD_Y",     "PAD_START",
    "PAD_BACK", "PAD_LB", "PAD_RB", "PAD_LT",    "PAD_RT", "PAD_LEFT", "PAD_RIGHT", "PAD_UP",
    "PAD_DOWN",
};
// A name inserted or dropped shifts every later slot, so one of these anchor checks fails at
// compile time.
static_assert(std::string_view(kKeyNames[SLOT_LETTER_A]) == "A");
static_assert(std::string_view(kKeyNames[SLOT_RETURN]) == "ENTER");
static_assert(std::string_view(kKeyNames[SLOT_ESCAPE]) == "ESCAPE");
static_assert(std::string_view(kKeyNames[SLOT_CTRL]) == "CTRL");
static_assert(std::string_view(kKeyNames[SLOT_SHIFT]) == "SHIFT");
static_assert(std::string_view(kKeyNames[kKeySlotCount + PAD_BUTTON_START]) == "PAD_START");
static_assert(std::string_view(kKeyNames[kKeyNameCount - 1]) == "PAD_DOWN");

constexpr const char* kMouseNames[] = {"MOTION", "LPRESS", "LRELEASE", "RPRESS", "RRELEASE"};
// The count comes from the array itself, so the parse loop and keyText's bound check follow any
// change to the names.
constexpr uint32_t kMouseCount = sizeof kMouseNames / sizeof kMouseNames[0];

constexpr std::size_t kMaxKeyToken = 80;
// One byte more than the longest accepted token, for the terminator; the longest text keyText can
// write, such as CTRL+ALT+SHIFT+BACKSPACE, is 24 characters.
constexpr std::size_t kKeyTextSize = 81;

// The token is not zero-terminated, so the length and the bytes are compared separately; returns
// the slot, or -1 for an unknown or over-long token.
int keyIndex(const char* begin, std::size_t length) {
    if (length > kMaxKeyToken) return -1;
    for (int i = 0; i < kKeyNameCount; ++i) {
        if (std::strlen(kKeyNames[i]) == length && std::memcmp(kKeyNames[i], begin, length) == 0)
            return i;
    }
    return -1;
}

// The flag a modifier key turns into when another key follows it; 0 for other keys.
uint32_t modifierFlag(uint32_t key) {
    // Only CTRL, ALT and SHIFT have flags, so a sequence like "A+B" fails because A gives 0.
    switch (key) {
    case SLOT_CTRL:
        return KEYCODE_CTRL;
    case SLOT_ALT:
        return KEYCODE_ALT;
    case SLOT_SHIFT:
        return KEYCODE_SHIFT;
    default:
        return 0;
    }
}

bool isKeySeparator(char c) {
    return c == '+' || isWhitespace(c);
}

// The keyboard reading of a key text; 0 when the text is no key sequence.
KeyCode parseKeyboard(const char* text) {
    uint32_t code = 0;
    bool haveKey = false;
    bool plusPending = false; // a "+" still waits for the token after it
    const char* at = text;
    while (true) {
        while (*at && isWhitespace(*at))
            ++at;
        if (!*at) break;
        // A "+" needs a key before it and no "+" already waiting, so "+A" and "A++B" give 0; a
        // trailing "+" is caught after the loop.
        if (*at == '+') {
            if (!haveKey || plusPending) return 0;
            plusPending = true;
            ++at;
            continue;
        }
        const char* begin = at;
        while (*at && !isKeySeparator(*at))
            ++at;
        int index = keyIndex(begin, static_cast<std::size_t>(at - begin));
        if (index < 0) return 0;
        // A later token turns the key so far into its flag. For example, in CTRL+SHIFT+A the code
        // goes from SLOT_CTRL to CTRL|SLOT_SHIFT and then to CTRL|SHIFT|SLOT_LETTER_A; "CTRL CTRL
        // A" fails at A, because the CTRL flag is already set.
        if (haveKey) {
            uint32_t flag = modifierFlag(code & KEYCODE_KEY_MASK);
            if (flag == 0 || (code & flag)) return 0;
            code = (code & ~uint32_t{KEYCODE_KEY_MASK}) | flag;
        }
        // The key bits are zero here, either initially or after the mask above cleared them, so OR
        // places the slot.
        code |= static_cast<uint32_t>(index);
        haveKey = true;
        plusPending = false;
    }
    if (!haveKey || plusPending) return 0;
    // Pads have no modifier keys: SHIFT+PAD_A names nothing.
    if ((code & KEYCODE_KEY_MASK) >= kKeySlotCount && (code & ~uint32_t{KEYCODE_KEY_MASK}) != 0)
        return 0;
    // The kind bit makes every valid keyboard code nonzero, which lets parseKey test the result as
    // a condition.
    return code | KEYCODE_KEYBOARD;
}

} // namespace

KeyCode parseKey(const char* text) {
    if (KeyCode code = parseKeyboard(text)) return code;
    for (uint32_t i = 0; i < kMouseCount; ++i) {
        // The match is exact, so unlike key texts a mouse name tolerates no surrounding
        // whitespace.
        if (std::strcmp(text, kMouseNames[i]) == 0)
            return ((i + 1) << KEYCODE_MOUSE_SHIFT) | KEYCODE_MOUSE;
    }
    return 0;
}

int padButtonOf(KeyCode code) {
    // This is an equality test on both kind bits, so mouse codes and codes with neither kind bit
    // are rejected.
    if ((code & KEYCODE_KIND_MASK) != KEYCODE_KEYBOARD) return -1;
    int key = static_cast<int>(code & KEYCODE_KEY_MASK);
    // For example, kKeySlotCount + PAD_BUTTON_START gives PAD_BUTTON_START; keyboard keys lie
    // below the range.
    return key >= kKeySlotCount && key < kKeyNameCount ? key - kKeySlotCount : -1;
}

const char* keyText(KeyCode code) {
    TextBuffer& scratch = scratchText();
    // The scratch text is grown only when it is absent or smaller than the longest text.
    if (!scratch.data || scratch.capacity < kKeyTextSize) ensureScratchText(kKeyTextSize);
    if ((code & KEYCODE_KIND_MASK) == KEYCODE_KEYBOARD) {
        uint32_t key = code & KEYCODE_KEY_MASK;
        if (key >= static_cast<uint32_t>(kKeyNameCount)) FATAL_BARE();
        std::snprintf(scratch.data, kKeyTextSize, "%s%s%s%s", (code & KEYCODE_CTRL) ? "CTRL+" : "",
                      (code & KEYCODE_ALT) ? "ALT+" : "", (code & KEYCODE_SHIFT) ? "SHIFT+" : "",
                      kKeyNames[key]);
    } else if (code & KEYCODE_MOUSE) {
        // This undoes parseKey's plus one; a zero field wraps to a huge value and so reaches the
        // fatal check.
        uint32_t index = ((code >> KEYCODE_MOUSE_SHIFT) & KEYCODE_MOUSE_MASK) - 1;
        if (index >= kMouseCount) FATAL_BARE();
        std::snprintf(scratch.data, kKeyTextSize, "%s", kMouseNames[index]);
    } else {
        // Reached when neither kind bit is set, including for the code 0.
        FATAL_BARE();
    }
    // Points into the shared scratch text, so callers must copy it before the scratch text's next
    // user overwrites it.
    return scratch.data;
}

} // namespace qm
