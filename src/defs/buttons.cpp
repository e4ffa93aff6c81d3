/*
 * Maps button names to single bits by their position in a name table, so the table order must
 * match the GameButton values: entry i gives bit 1 << i. A single name goes straight through the
 * bit lookup. A combination alternates between expecting a button and expecting "+", ORing each
 * button's bit into a local mask. dest is written only after the whole text has been read.
 */
#include "defs/buttons.h"

#include <cstring>
#include <iterator>
#include <string>

#include "core/error.h"
#include "core/name_table.h"
#include "defs/value_messages.h"
#include "defs/words.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "6E21062322691C5";

constexpr const char* kButtonNames[] = {
    "LEFT", "RIGHT", "UP",      "DOWN",    "A",       "B",       "C",       "X",
    "Y",    "Z",     "SELECT1", "SELECT2", "SELECT3", "SELECT4", "FORWARD", "BACKWARD",
};

constexpr const char kPrefix[] = "GB_";
constexpr std::size_t kPrefixLength = sizeof kPrefix - 1;

bool buttonBit(Word word, uint32_t& bit) {
    // The prefix is dropped only when it is there, so "GB_A" and "A" both reach the lookup as "A":
    // index 4, bit 16.
    if (word.length() >= kPrefixLength && std::memcmp(word.begin, kPrefix, kPrefixLength) == 0)
        word.begin += kPrefixLength;
    int index = wordIndex(word.view(), kButtonNames);
    if (index < 0) return false;
    bit = uint32_t{1} << index;
    return true;
}

} // namespace

const char* gameButtonName(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(kButtonNames))) FATAL_BARE();
    return kButtonNames[index];
}

bool parseGameButton(const char* text, uint32_t& dest) {
    return buttonBit(Word{text, text + std::strlen(text)}, dest);
}

void parseButtonCombination(const char* text, uint32_t& dest, bool singleButton) {
    const char* at = text;
    const char* end = text + std::strlen(text);
    uint32_t buttons = 0;
    bool expectButton = true;
    int tokens = 0;
    Word word;
    while (nextWordIn(at, end, word)) {
        if (++tokens > 1 && singleButton) FATAL("Parsed button combination in undesired context");
        std::string token(word.begin, word.end);
        if (expectButton) {
            uint32_t bit = 0;
            if (buttonBit(word, bit)) {
                buttons |= bit;
            } else {
                failInterpretAs(token.c_str(), "game button");
            }
        } else if (!word.is("+")) {
            failInterpretAs(token.c_str(), "button combination operator");
        }
        // Toggling after every token forces strict alternation. "A + B" goes button, operator,
        // button and ends expecting an operator, so it passes the check below.
        expectButton = !expectButton;
    }
    // Ending where a button is expected means no token at all or a trailing "+".
    if (expectButton) FATAL("Game button extraction failed");
    dest = buttons;
}

} // namespace qm
