// Transformations, directions, key texts and game buttons: the word-based value syntaxes.
#include <gtest/gtest.h>

#include <string>

#include "core/error.h"
#include "core/text_buffer.h"
#include "defs/buttons.h"
#include "defs/direction.h"
#include "defs/keys.h"
#include "defs/transform.h"
#include "defs/value_fixture.h"

namespace {

using Transformation = qm::test::ScratchTest;
using Direction = qm::test::ScratchTest;
using ParseKey = qm::test::ScratchTest;
using KeyText = qm::test::ScratchTest;
using GameButton = qm::test::ScratchTest;
using ButtonCombination = qm::test::ScratchTest;

using qm::test::attempt;
using qm::test::ok;
using qm::test::recoverable;

// ---------------------------------------------------------------------------------------
// Transformations

TEST_F(Transformation, ComposesFlipsAndTurnsSeparately) {
    // The expectations give each word one bit: VF 1, HF 2, QR 4, HR 8 and TQR 16, and each has a
    // long spelling. A word list composes them: QR QR is 8, TQR QR is 0, VF VF is 0, VF HF is 8,
    // and HR VF HF is 0. Blanks and tabs separate words, and empty text is 0.
    const std::pair<const char*, uint32_t> cases[] = {
        {"", 0},
        {"NONE", 0},
        {"VF", 1},
        {"HORIZONTAL_FLIP", 2},
        {"QR", 4},
        {"HALF_ROTATION", 8},
        {"TQR", 16},
        // both flips are a half turn
        {"VF HF", 8},
        {"VERTICAL_FLIP  HORIZONTAL_FLIP", 8},
        {"TQR QR", 0},
        {"QR VF", 5},
        {"QR QR", 8},
        {"VF VF", 0},
        {"HR VF HF", 0},
        {"QR VF HF HF", 18},
        {"\tTHREE_QUARTERS_ROTATION QUARTER_ROTATION HR ", 8},
    };
    for (auto [text, code] : cases) {
        uint32_t value = 0;
        EXPECT_TRUE(qm::parseTransformation(text, value)) << text;
        EXPECT_EQ(value, code) << text;
    }
}

TEST_F(Transformation, UnknownTokensAndOverwrites) {
    // Words are case-sensitive and separated only by whitespace, so lowercase, unknown or
    // comma-joined words fail. parseTransformation leaves the output at 0, and
    // interpretTransformation reports a recoverable error naming the whole text.
    for (const char* text : {"vf", "VF XX", "ROTATE", "VF,HF"}) {
        uint32_t value = 0;
        EXPECT_FALSE(qm::parseTransformation(text, value)) << text;
        EXPECT_EQ(value, 0u);
        EXPECT_EQ(attempt([&] { qm::interpretTransformation(text, value); }),
                  recoverable(std::string("Failed to interpret ") + text + " as transformation"));
    }
    // interpretTransformation warns when its target already holds a nonzero value, here 4.
    uint32_t set = 4;
    EXPECT_EQ(attempt([&] { qm::interpretTransformation("VF", set); }),
              qm::test::warning("Overwriting existing value for transformation"));
}

TEST_F(Transformation, TextForm) {
    // Flip words print before turn words, as 2|16 prints HF TQR, and 0 prints NONE.
    EXPECT_EQ(qm::transformationText(0), "NONE");
    EXPECT_EQ(qm::transformationText(1), "VF");
    EXPECT_EQ(qm::transformationText(3), "VF");
    EXPECT_EQ(qm::transformationText(2 | 16), "HF TQR");
    EXPECT_EQ(qm::transformationText(4 | 8), "QR");
    EXPECT_EQ(qm::transformationText(8), "HR");
    // The text reads back as the same code.
    for (uint32_t code : {0u, 1u, 2u, 4u, 5u, 6u, 8u, 9u, 10u, 16u, 17u, 18u}) {
        uint32_t back = 0;
        ASSERT_TRUE(qm::parseTransformation(qm::transformationText(code).c_str(), back));
        EXPECT_EQ(back, code);
    }
}

// ---------------------------------------------------------------------------------------
// Directions

TEST_F(Direction, ExactWords) {
    // Direction words are matched whole. HORIZONTAL is LEFT|RIGHT (1|2 = 3) and VERTICAL is
    // UP|DOWN (4|8 = 12). Lowercase text, a leading blank, two words and the empty string all fail
    // recoverably.
    const std::pair<const char*, uint32_t> cases[] = {
        {"LEFT", 1},   {"RIGHT", 2}, {"UP", 4},         {"DOWN", 8},
        {"FRONT", 16}, {"BACK", 32}, {"HORIZONTAL", 3}, {"VERTICAL", 12},
    };
    for (auto [text, expected] : cases) {
        uint32_t value = 0;
        EXPECT_EQ(attempt([&] { qm::interpretDirection(text, value); }), ok()) << text;
        EXPECT_EQ(value, expected) << text;
    }
    for (const char* text : {"front", " LEFT", "LEFT RIGHT", ""}) {
        uint32_t value = 0;
        EXPECT_EQ(attempt([&] { qm::interpretDirection(text, value); }),
                  recoverable(std::string("Failed to interpret ") + text + " as direction"));
    }
    // Writing into a nonzero value warns, as with transformations, but this message names no type.
    uint32_t set = 1;
    EXPECT_EQ(attempt([&] { qm::interpretDirection("UP", set); }),
              qm::test::warning("Overwriting existing value"));
}

// ---------------------------------------------------------------------------------------
// Keys

TEST_F(ParseKey, KeysModifiersAndMouseInputs) {
    // A keyboard key is 0x40000000 plus its index, with CTRL 0x8000, ALT 0x4000 and SHIFT 0x2000
    // added as flags, while mouse inputs have their own 0x80 values. Modifiers come before the key
    // and are joined by +, with optional blanks around it, or by blanks alone. Surrounding blanks
    // are accepted for keys but not for mouse inputs. Malformed text yields 0.
    const std::pair<const char*, uint32_t> cases[] = {
        {"A", 0x40000000 + 10},
        {"0", 0x40000000},
        {"Z", 0x40000000 + 35},
        {"ESCAPE", 0x40000000 + 47},
        {"SHIFT", 0x40000000 + 50},
        {"CTRL+A", 0x40000000 + 0x8000 + 10},
        {"CTRL+SHIFT+A", 0x40000000 + 0x8000 + 0x2000 + 10},
        {"SHIFT CTRL A", 0x40000000 + 0x8000 + 0x2000 + 10},
        {"CTRL + A", 0x40000000 + 0x8000 + 10},
        {" ALT+ENTER ", 0x40000000 + 0x4000 + 40},
        {"CTRL+ALT+SHIFT+BACKSPACE", 0x40000000 + 0xE000 + 43},
        // a modifier followed by a modifier: the first becomes a flag, the second the key
        {"CTRL+SHIFT", 0x40000000 + 0x8000 + 50},
        {"MOTION", 0x80010000},
        {"LPRESS", 0x80020000},
        {"RRELEASE", 0x80050000},
        // no key sequence and no mouse input
        {"CTRL+CTRL+A", 0},
        {"A+B", 0},
        {"A B", 0},
        {"", 0},
        {"+A", 0},
        {"CTRL+", 0},
        {"CTRL++A", 0},
        {"a", 0},
        {"F1", 0},
        {" LPRESS", 0},
        {"CTRL+LPRESS", 0},
    };
    for (auto [text, code] : cases)
        EXPECT_EQ(qm::parseKey(text), code) << text;
}

// Whatever order the modifiers were parsed in, keyText writes them as CTRL, ALT, SHIFT and then
// the key name. So 0xE000 + 43 prints CTRL+ALT+SHIFT+BACKSPACE, and SHIFT CTRL A prints back as
// CTRL+SHIFT+A.
TEST_F(KeyText, WritesFlagsThenTheName) {
    EXPECT_STREQ(qm::keyText(0x40000000 + 10), "A");
    EXPECT_STREQ(qm::keyText(0x40000000 + 0xE000 + 43), "CTRL+ALT+SHIFT+BACKSPACE");
    EXPECT_STREQ(qm::keyText(0x40000000 + 0x2000 + 40), "SHIFT+ENTER");
    EXPECT_STREQ(qm::keyText(0x80020000), "LPRESS");
    for (const char* text : {"CTRL+SHIFT+A", "ALT+9", "RPRESS", "DELETE"})
        EXPECT_STREQ(qm::keyText(qm::parseKey(text)), text);
}

TEST_F(KeyText, CodesOutsideTheTablesAreFatal) {
    // The pad names fill indexes 51 to 64, so index 65 is one past them. 0x80060000 is one step
    // beyond RRELEASE's 0x80050000, and 0 is what parseKey gives for bad text.
    for (uint32_t code : {0x40000000u + 65, 0x80060000u, 0x80000000u, 0u}) {
        EXPECT_EQ(qm::test::fatalMessage([&] { qm::keyText(code); }), "") << std::hex << code;
    }
}

// Pad buttons follow the 51 keyboard keys, in the order of a pad's slots.
TEST_F(KeyText, PadNamesFollowTheKeyboardAndRoundTrip) {
    const char* const names[] = {"PAD_A",    "PAD_B",     "PAD_X",  "PAD_Y",   "PAD_START",
                                 "PAD_BACK", "PAD_LB",    "PAD_RB", "PAD_LT",  "PAD_RT",
                                 "PAD_LEFT", "PAD_RIGHT", "PAD_UP", "PAD_DOWN"};
    // PAD_A takes index 51, so its code is 0x40000000 + 51 and padButtonOf gives slot 0. PAD_DOWN,
    // the fourteenth name, is 64 and slot 13. Anything that is not a pad button gives -1.
    uint32_t index = 51;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        qm::KeyCode code = qm::parseKey(name);
        EXPECT_EQ(code, 0x40000000u + index);
        EXPECT_STREQ(qm::keyText(code), name);
        EXPECT_EQ(qm::padButtonOf(code), static_cast<int>(index - 51));
        ++index;
    }
    EXPECT_EQ(qm::padButtonOf(qm::parseKey("SHIFT")), -1);
    EXPECT_EQ(qm::padButtonOf(qm::parseKey("LPRESS")), -1);
}

TEST_F(KeyText, PadButtonsTakeNoModifiers) {
    // Pad buttons parse only alone. A modifier, a second button, lowercase text or an incomplete
    // PAD_ name gives 0.
    for (const char* text : {"SHIFT+PAD_A", "CTRL PAD_START", "ALT+SHIFT+PAD_DOWN", "PAD_A+B",
                             "PAD_A+PAD_B", "PAD_Q", "pad_a", "PAD_", "PAD"})
        EXPECT_EQ(qm::parseKey(text), 0u) << text;
}

// ---------------------------------------------------------------------------------------
// Game buttons

TEST_F(GameButton, NamesWithOptionalPrefix) {
    // The GB_ prefix is optional and may appear only once. The bits shown run from LEFT 1 up to
    // BACKWARD 32768.
    const std::pair<const char*, uint32_t> cases[] = {
        {"LEFT", 1},        {"A", 16},           {"GB_A", 16},
        {"Z", 512},         {"SELECT1", 1024},   {"GB_SELECT4", 8192},
        {"FORWARD", 16384}, {"BACKWARD", 32768},
    };
    for (auto [text, bit] : cases) {
        uint32_t value = 0;
        EXPECT_TRUE(qm::parseGameButton(text, value)) << text;
        EXPECT_EQ(value, bit) << text;
    }
    for (const char* text : {"GB_", "a", "GB_GB_A", "SELECT5", "A+B"}) {
        // The output starts at 77 to show that a failed parse leaves it untouched.
        uint32_t value = 77;
        EXPECT_FALSE(qm::parseGameButton(text, value)) << text;
        EXPECT_EQ(value, 77u);
    }
}

// Buttons combine only through + with blanks around it, and the result is the bitwise union: A +
// GB_B + DOWN is 16 + 32 + 8 = 56. An unknown name or any other operator is a recoverable error
// naming that token.
TEST_F(ButtonCombination, UnionOfButtons) {
    uint32_t value = 0;
    EXPECT_EQ(attempt([&] { qm::parseButtonCombination("A + GB_B + DOWN", value, false); }), ok());
    EXPECT_EQ(value, 16u + 32u + 8u);
    // With the third argument true a single button is accepted, but the FatalShapes test shows
    // that a combination then becomes fatal.
    EXPECT_EQ(attempt([&] { qm::parseButtonCombination(" X ", value, true); }), ok());
    EXPECT_EQ(value, 128u);
    EXPECT_EQ(attempt([&] { qm::parseButtonCombination("A + Q", value, false); }),
              recoverable("Failed to interpret Q as game button"));
    EXPECT_EQ(attempt([&] { qm::parseButtonCombination("A - B", value, false); }),
              recoverable("Failed to interpret - as button combination operator"));
    // written without spaces it is one token
    EXPECT_EQ(attempt([&] { qm::parseButtonCombination("A+B", value, true); }),
              recoverable("Failed to interpret A+B as game button"));
}

TEST_F(ButtonCombination, FatalShapes) {
    uint32_t value = 0;
    EXPECT_EQ(qm::test::fatalMessage([&] { qm::parseButtonCombination("A + B", value, true); }),
              "Parsed button combination in undesired context");
    // Empty text, or a + with no button after it, is fatal rather than recoverable.
    EXPECT_EQ(qm::test::fatalMessage([&] { qm::parseButtonCombination("", value, false); }),
              "Game button extraction failed");
    EXPECT_EQ(qm::test::fatalMessage([&] { qm::parseButtonCombination("A +", value, false); }),
              "Game button extraction failed");
}

} // namespace
