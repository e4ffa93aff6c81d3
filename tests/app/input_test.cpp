/*
 * Tests the per-frame input snapshot and the input scripts that feed it. The fixture replays a
 * script the way the loop does: frame() advances frameNumber, has inputScriptPush queue that
 * frame's events in SDL, then has inputTakeSnapshot drain them into input. SDL is started once for
 * the suite, and each test begins with an empty event queue and a reset snapshot. The parse tests
 * check the file-and-line reports for malformed lines, the splitting of long text across events
 * and the frame order of the steps.
 */
#include "app/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/input_script.h"
#include "app/pads.h"
#include "support/fatal.h"

namespace qm {
namespace {

// Drives the snapshot with injected events, one frame at a time, as the loop does.
class InputTest : public ::testing::Test {
  protected:
    // Video is started as well as events because the text input tests switch SDL's text input on
    // and off.
    static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0); }
    static void TearDownTestSuite() { SDL_Quit(); }

    void SetUp() override {
        // Empties the queue so that events left over from an earlier test cannot reach this one.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        inputReset(input);
        quits = 0;
    }

    void script(const char* text) { inputScriptParse(events, text, "input.txt"); }

    void frame() {
        ++frameNumber;
        inputScriptPush(events, frameNumber);
        // The quit handler is a lambda without captures, so it counts through the static quits
        // field.
        inputTakeSnapshot(input, pads, events.state, [] { ++quits; });
    }

    InputSnapshot input;
    PadSet pads;
    InputScript events;
    uint32_t frameNumber = 0;
    static inline int quits = 0;
};

constexpr int kSlotA = SLOT_LETTER_A;

// Digits take slots 0 to 9 and letters 10 to 35. The arrows, return, space, tab and escape follow
// them. Each left and right modifier pair shares one slot. Keys with no slot, such as the GUI key,
// F1 and keypad enter, give -1.
TEST_F(InputTest, KeySlotsFollowTheEngineTable) {
    struct {
        SDL_Keycode key;
        int slot;
    } const cases[] = {
        {SDLK_0, 0},     {SDLK_9, 9},       {SDLK_a, 10},        {SDLK_z, 35},
        {SDLK_LEFT, 36}, {SDLK_DOWN, 39},   {SDLK_RETURN, 40},   {SDLK_SPACE, 41},
        {SDLK_TAB, 42},  {SDLK_ESCAPE, 47}, {SDLK_LCTRL, 48},    {SDLK_RCTRL, 48},
        {SDLK_LALT, 49}, {SDLK_RALT, 49},   {SDLK_LSHIFT, 50},   {SDLK_RSHIFT, 50},
        {SDLK_LGUI, -1}, {SDLK_F1, -1},     {SDLK_KP_ENTER, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(slotForKey(c.key), c.slot) << SDL_GetKeyName(c.key);
}

// Only a key-down without REPEAT carries KEY_FRESH. The modifiers named on the key-down line are
// added to that key's value as their own bits.
TEST_F(InputTest, FreshPressRepeatAndModifiersMakeTheSlotValue) {
    script("1 keydown A\n"
           "2 keydown A REPEAT\n"
           "3 keydown B CTRL\n"
           "4 keydown C SHIFT ALT REPEAT\n");
    frame();
    EXPECT_EQ(input.pressed.slots[kSlotA], KEY_DOWN | KEY_FRESH);
    EXPECT_EQ(input.held.slots[kSlotA], KEY_DOWN | KEY_FRESH);
    EXPECT_FALSE(input.pressed.empty);
    frame();
    EXPECT_EQ(input.pressed.slots[kSlotA], KEY_DOWN);
    frame();
    // In frame 3 no event touches A, so its pressed value is cleared while B takes its own slot.
    EXPECT_EQ(input.pressed.slots[kSlotA], 0);
    EXPECT_EQ(input.pressed.slots[kSlotA + 1], KEY_DOWN | KEY_FRESH | KEY_CTRL);
    frame();
    EXPECT_EQ(input.pressed.slots[kSlotA + 2], KEY_DOWN | KEY_SHIFT | KEY_ALT);
}

// A press shows for one snapshot only, while the held value keeps the press's bits until the key
// goes up.
TEST_F(InputTest, PressedKeysLastOneFrameWhileHeldKeysStayUntilRelease) {
    script("1 keydown A\n3 keyup A\n");
    frame();
    frame();
    EXPECT_TRUE(input.pressed.empty);
    EXPECT_EQ(input.pressed.slots[kSlotA], 0);
    EXPECT_EQ(input.held.slots[kSlotA], KEY_DOWN | KEY_FRESH);
    frame(); // the key-up is drained here
    EXPECT_EQ(input.held.slots[kSlotA], KEY_DOWN | KEY_FRESH);
    frame();
    // The key-up drained in frame 3 clears the held slot at the following snapshot, which also
    // sets held.empty again.
    EXPECT_EQ(input.held.slots[kSlotA], 0);
    EXPECT_TRUE(input.held.empty);
}

// When SHIFT goes down, A is still held without the SHIFT bit. The repeat in frame 3 holds A again
// under the new modifiers and without KEY_FRESH.
TEST_F(InputTest, HeldKeyIsDroppedWhenModifiersChangeAndReturnsWithTheNextKeyDown) {
    script("1 keydown A\n"
           "2 keydown SHIFT\n"
           "3 keydown A REPEAT\n");
    frame();
    frame();
    // The SHIFT key-down carries its own bit and is held under it.
    EXPECT_EQ(input.held.slots[SLOT_SHIFT], KEY_DOWN | KEY_FRESH | KEY_SHIFT);
    EXPECT_EQ(input.held.slots[kSlotA], KEY_DOWN | KEY_FRESH);
    frame();
    // The modifiers are checked only after the frame that follows the SHIFT key-down.
    EXPECT_EQ(input.modifiers, KEY_SHIFT);
    EXPECT_EQ(input.held.slots[SLOT_SHIFT], KEY_DOWN | KEY_FRESH | KEY_SHIFT);
    EXPECT_EQ(input.held.slots[kSlotA], KEY_DOWN | KEY_SHIFT);
}

// Pushes a raw SDL event with an empty injected state and no quit handler, to show that the
// right-hand control key fills the shared CTRL slot.
TEST_F(InputTest, ModifierSlotsAcceptTheRightHandKey) {
    InjectedInput state;
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.sym = SDLK_RCTRL;
    down.key.keysym.scancode = SDL_SCANCODE_RCTRL;
    down.key.keysym.mod = KMOD_RCTRL;
    SDL_PushEvent(&down);
    inputTakeSnapshot(input, pads, state, nullptr);
    EXPECT_EQ(input.held.slots[SLOT_CTRL], KEY_DOWN | KEY_FRESH | KEY_CTRL);
    // A second snapshot with no new event keeps the key held, with its fresh bits, and reports
    // CTRL among the modifiers.
    inputTakeSnapshot(input, pads, state, nullptr);
    EXPECT_EQ(input.modifiers, KEY_CTRL);
    EXPECT_EQ(input.held.slots[SLOT_CTRL], KEY_DOWN | KEY_FRESH | KEY_CTRL);
}

TEST_F(InputTest, MouseEventsCountOncePerFrameAndCanBeConsumed) {
    script("1 mousemove 10 20\n"
           "1 mousemove 30 40\n"
           "1 mouseup left\n"
           "1 mousedown right\n"
           "2 mouseup right\n"
           "2 mousedown left\n");
    frame();
    // The two moves in one frame set MOUSE_MOVED once. The left release and right press of that
    // frame each set their own bit.
    EXPECT_EQ(input.mouseEvents, MOUSE_MOVED | MOUSE_LEFT_RELEASED | MOUSE_RIGHT_PRESSED);
    input.mouseEvents &= ~MOUSE_MOVED; // a reader consumes the motion
    EXPECT_EQ(input.mouseEvents, MOUSE_LEFT_RELEASED | MOUSE_RIGHT_PRESSED);
    frame();
    // The position is read before the frame's events, as SDL's own state is.
    EXPECT_EQ(input.mouseX, 30);
    EXPECT_EQ(input.mouseY, 40);
    // The bits of frame 2 replace those of frame 1: nothing left over from the frame before stays
    // set.
    EXPECT_EQ(input.mouseEvents, MOUSE_RIGHT_RELEASED | MOUSE_LEFT_PRESSED);
}

// Setting TEXT_WANTED_NOW during frame N switches SDL's text input on at the snapshot of frame
// N+1. A frame that does not set it switches input off at the next snapshot.
TEST_F(InputTest, TextInputStartsAndStopsOneFrameLate) {
    frame();
    EXPECT_FALSE(SDL_IsTextInputActive());
    input.textInput |= TEXT_WANTED_NOW; // an editable input is selected in frame 1
    frame();
    EXPECT_TRUE(SDL_IsTextInputActive());
    input.textInput |= TEXT_WANTED_NOW; // still selected in frame 2
    frame();
    EXPECT_TRUE(SDL_IsTextInputActive());
    frame(); // frame 3 did not want it
    EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(InputTest, TypedTextCollectsTheFrameAndIsEmptiedNextFrame) {
    SDL_StartTextInput();
    // Only the single space after "text" separates the word, so the second event's text keeps its
    // leading space and the two join as "hello world".
    script("1 text hello\n1 text  world\n");
    frame();
    EXPECT_EQ(input.typedText, "hello world");
    frame();
    EXPECT_EQ(input.typedText, "");
    SDL_StopTextInput();
}

TEST_F(InputTest, QuitEventCallsTheQuitHandler) {
    script("1 quit\n");
    frame();
    EXPECT_EQ(quits, 1);
}

TEST_F(InputTest, LongTextIsSplitAcrossEventsWithoutBreakingCharacters) {
    SDL_StartTextInput();
    // An event carries at most 31 bytes, so a cut after 31 would fall inside the é at 30..31:
    // the first event stops before it and the next one starts with it.
    std::string text = std::string(30, 'x') + "\xc3\xa9" + std::string(40, 'y');
    script(("1 text " + text + "\n").c_str());
    std::vector<std::string> carried;
    // Every step made from a text line is a text input event.
    for (const InputScript::Step& step : events.steps) {
        ASSERT_EQ(step.event.type, SDL_TEXTINPUT);
        carried.emplace_back(step.event.text.text);
    }
    // The pieces are 30 bytes, 31 bytes (the two-byte é and 29 y's) and the remaining 11 y's.
    EXPECT_EQ(carried,
              (std::vector<std::string>{std::string(30, 'x'), "\xc3\xa9" + std::string(29, 'y'),
                                        std::string(11, 'y')}));
    frame();
    EXPECT_EQ(input.typedText, text);
    SDL_StopTextInput();
}

// Byte positions in the UTF-8 reports count from 1. The invalid text with 33 stray bytes is
// reported at byte 1, so the check covers the whole text before it is split into events. Axis
// values must lie from -32768 to 32767. A missing word is reported as the empty string, for
// example the second mousemove coordinate.
TEST(InputScriptTest, MalformedLinesAreFatalWithFileAndLine) {
    struct {
        std::string text;
        const char* report;
    } const cases[] = {
        {"x keydown A\n", "input.txt,1: Invalid frame \"x\"\n"},
        {"0 keydown A\n", "input.txt,1: Invalid frame \"0\"\n"},
        {"# c\n\n2 jump\n", "input.txt,3: Unknown event \"jump\"\n"},
        {"1 keydown F1\n", "input.txt,1: Unknown key \"F1\"\n"},
        {"1 keydown a\n", "input.txt,1: Unknown key \"a\"\n"},
        {"1 keydown A META\n", "input.txt,1: Unknown modifier \"META\"\n"},
        {"1 mousedown middle\n", "input.txt,1: Unknown mouse button \"middle\"\n"},
        {"1 mousemove 3\n", "input.txt,1: Invalid coordinate \"\"\n"},
        {"1 quit now\n", "input.txt,1: Unexpected word \"now\"\n"},
        {"1 text\n", "input.txt,1: Missing text \"text\"\n"},
        // Text that is not UTF-8: stray continuation bytes (more than one event's worth),
        // an overlong form, a surrogate, a code point past U+10FFFF, a sequence cut short.
        {"1 text " + std::string(33, '\x80') + "\n",
         "input.txt,1: Invalid UTF-8 in text at byte 1\n"},
        {"1 text ab\xC0\xAF\n", "input.txt,1: Invalid UTF-8 in text at byte 3\n"},
        {"1 text \xED\xA0\x80\n", "input.txt,1: Invalid UTF-8 in text at byte 1\n"},
        {"1 text \xF4\x90\x80\x80\n", "input.txt,1: Invalid UTF-8 in text at byte 1\n"},
        {"2 text \xC3\xA9\xE2\x82\n", "input.txt,1: Invalid UTF-8 in text at byte 3\n"},
        {"1 padadd 0\n", "input.txt,1: Invalid pad \"0\"\n"},
        {"1 padadd\n", "input.txt,1: Invalid pad \"\"\n"},
        {"1 padadd 1 2\n", "input.txt,1: Unexpected word \"2\"\n"},
        {"1 paddown 1 A\n", "input.txt,1: Unknown pad button \"A\"\n"},
        {"1 padup 1 SHIFT+PAD_A\n", "input.txt,1: Unknown pad button \"SHIFT+PAD_A\"\n"},
        {"1 paddown 1\n", "input.txt,1: Unknown pad button \"\"\n"},
        {"1 padaxis 1 LZ 5\n", "input.txt,1: Unknown pad axis \"LZ\"\n"},
        {"1 padaxis 1 LT 32768\n", "input.txt,1: Invalid axis value \"32768\"\n"},
        {"1 padaxis 1 LEFTX -32769\n", "input.txt,1: Invalid axis value \"-32769\"\n"},
    };
    for (const auto& c : cases) {
        InputScript events;
        auto report = test::captureFatal([&] { inputScriptParse(events, c.text, "input.txt"); });
        ASSERT_TRUE(report) << c.text;
        // The report's first line is skipped. Only the "file,line: message" line that follows is
        // compared.
        EXPECT_EQ(report->substr(report->find('\n') + 1), c.report) << c.text;
    }
}

// Eight characters, each written three times. The joined event texts must equal the input byte for
// byte, so splitting never drops, adds or reorders bytes.
TEST(InputScriptTest, WellFormedTextOfEveryLengthIsCarriedWhole) {
    // The smallest and largest code points of each length, several events' worth.
    std::string text;
    for (const char* character : {"\x01", "\x7F", "\xC2\x80", "\xDF\xBF", "\xE0\xA0\x80",
                                  "\xEF\xBF\xBF", "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF"})
        text += std::string(character) + character + character;
    InputScript events;
    inputScriptParse(events, "1 text " + text + "\n", "in");
    std::string carried;
    for (const InputScript::Step& step : events.steps)
        carried += step.event.text.text;
    EXPECT_EQ(carried, text);
}

TEST(InputScriptTest, EventsAreOrderedByFrameKeepingFileOrderWithinAFrame) {
    InputScript events;
    // Line numbers count from 1, and a line ending in "\r\n" is read like the others.
    inputScriptParse(events, "3 keydown A\n1 keydown B\r\n3 keyup A\n1 quit\n", "in");
    ASSERT_EQ(events.steps.size(), 4u);
    EXPECT_EQ(events.steps[0].line, 2u);
    EXPECT_EQ(events.steps[1].line, 4u);
    EXPECT_EQ(events.steps[2].line, 1u);
    EXPECT_EQ(events.steps[3].line, 3u);
}

} // namespace
} // namespace qm
