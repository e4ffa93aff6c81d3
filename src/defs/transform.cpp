/*
 * Parses step words, found through nextWordIn and the kTokens table, into a transformation code,
 * and renders a code back as words. Flips are composed by XOR and turns modulo 4. When both flips
 * are set they are traded at once for a half turn, so the result never holds more than one flip
 * bit, which is what the single flip word of transformationText relies on.
 */
#include "defs/transform.h"

#include <cstring>

#include "core/name_table.h"
#include "defs/property_path.h"
#include "defs/value_messages.h"
#include "defs/words.h"

namespace qm {
namespace {

struct TransformStep {
    uint32_t flip;  // flip bit toggled
    uint32_t turns; // quarter turns added
};

// Every step by its long name and its short form.
constexpr NamedValue<TransformStep> kTokens[] = {
    {"NONE", {0, 0}},
    {"VERTICAL_FLIP", {TRANSFORM_VERTICAL_FLIP, 0}},
    {"VF", {TRANSFORM_VERTICAL_FLIP, 0}},
    {"HORIZONTAL_FLIP", {TRANSFORM_HORIZONTAL_FLIP, 0}},
    {"HF", {TRANSFORM_HORIZONTAL_FLIP, 0}},
    {"QUARTER_ROTATION", {0, 1}},
    {"QR", {0, 1}},
    {"HALF_ROTATION", {0, 2}},
    {"HR", {0, 2}},
    {"THREE_QUARTERS_ROTATION", {0, 3}},
    {"TQR", {0, 3}},
};

constexpr uint32_t kBothFlips = TRANSFORM_VERTICAL_FLIP | TRANSFORM_HORIZONTAL_FLIP;
// Indexed by the quarter-turn count 0..3; no turns sets no bit.
constexpr uint32_t kTurnBits[] = {0, TRANSFORM_QUARTER, TRANSFORM_HALF, TRANSFORM_THREE_QUARTERS};

} // namespace

bool parseTransformation(const char* text, uint32_t& dest) {
    if (dest != 0) warnOverwriteFor("transformation");
    uint32_t flips = 0;
    uint32_t turns = 0;
    const char* at = text;
    const char* end = text + std::strlen(text);
    Word word;
    while (nextWordIn(at, end, word)) {
        const TransformStep* token = findNamed(kTokens, word.view());
        if (!token) return false;
        flips ^= token->flip;
        turns = (turns + token->turns) % 4;
        // With "QR VF HF", turns is 1 and flips goes 1 then 3. The two flips become two more
        // turns, so turns is 3, flips is 0 and the code is 16.
        if (flips == kBothFlips) {
            flips = 0;
            turns = (turns + 2) % 4;
        }
    }
    dest = flips | kTurnBits[turns];
    return true;
}

void interpretTransformation(const char* text, uint32_t& dest) {
    if (!parseTransformation(text, dest)) failInterpretAs(text, "transformation");
}

// Bits are tested in a fixed order, so 5 reads "VF QR", which parses back to 5.
std::string transformationText(uint32_t code) {
    std::string text;
    if (code & TRANSFORM_VERTICAL_FLIP) {
        text = "VF";
    } else if (code & TRANSFORM_HORIZONTAL_FLIP) {
        text = "HF";
    }
    const char* turn = nullptr;
    if (code & TRANSFORM_QUARTER) {
        turn = "QR";
    } else if (code & TRANSFORM_HALF) {
        turn = "HR";
    } else if (code & TRANSFORM_THREE_QUARTERS) {
        turn = "TQR";
    }
    if (turn) {
        if (!text.empty()) text += ' ';
        text += turn;
    }
    // A code with none of the five bits set reads as NONE.
    return text.empty() ? "NONE" : text;
}

} // namespace qm
