#include "app/pads.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/input.h"
#include "app/input_script.h"
#include "support/fatal.h"

namespace qm {
namespace {

// Pads plugged into SDL's virtual joysticks by an input script, read by the snapshot one
// frame at a time, as the loop does.
class PadsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0); }
    static void TearDownTestSuite() { SDL_Quit(); }

    void SetUp() override {
        padsStartup(pads, "/nonexistent/");
        ASSERT_TRUE(pads.subsystem);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        inputReset(input);
    }
    void TearDown() override {
        virtualPadsUnplugAll(events.pads);
        padsShutdown(pads);
    }

    void script(const char* text) { inputScriptParse(events, text, "input.txt"); }
    void frame() {
        ++frameNumber;
        inputScriptPush(events, frameNumber);
        inputTakeSnapshot(input, pads, events.state, nullptr);
    }
    std::set<int> numbers() const {
        std::set<int> taken;
        for (const Pad& pad : pads.connected)
            taken.insert(pad.number);
        return taken;
    }

    InputSnapshot input;
    PadSet pads;
    InputScript events;
    uint32_t frameNumber = 0;
};

constexpr uint8_t kFresh = KEY_DOWN | KEY_FRESH;

// Each row is the state after one frame's snapshot: a press only when an input goes down
// (a stick that stays past its dead zone, or a d-pad pressed while the stick points the
// same way, presses nothing more), held while it stays down and dropped by the snapshot
// after it went up, whatever the keyboard's modifiers.
TEST_F(PadsTest, InputsPressOnceWhenTheyGoDownAndStayHeldWhileDown) {
    script("1 padadd 7\n"
           "1 padadd 8\n"
           "2 paddown 8 PAD_A\n"
           "3 padaxis 7 LEFTX -16385\n"
           "4 padaxis 7 LEFTX -32768\n"
           "4 paddown 7 PAD_LEFT\n"
           "4 keydown SHIFT\n"
           "5 padaxis 7 LEFTX 0\n"
           "6 padup 7 PAD_LEFT\n"
           "6 padup 8 PAD_A\n"
           "8 padaxis 8 LT 32767\n"
           "9 padaxis 8 LT 0\n"
           "10 padaxis 7 LEFTY 16385\n"
           "10 padaxis 7 LEFTX 16384\n"
           "11 paddown 8 PAD_LT\n"
           "11 paddown 7 PAD_START\n");
    struct Row {
        uint8_t pressedA2, heldA2, pressedLeft1, heldLeft1, pressedLT2, heldLT2;
    };
    const Row rows[] = {
        /* 1 */ {0, 0, 0, 0, 0, 0},
        /* 2 */ {kFresh, kFresh, 0, 0, 0, 0},
        /* 3 */ {0, kFresh, kFresh, kFresh, 0, 0},
        /* 4 */ {0, kFresh, 0, kFresh, 0, 0},
        /* 5 */ {0, kFresh, 0, kFresh, 0, 0},
        /* 6 */ {0, kFresh, 0, kFresh, 0, 0},
        /* 7 */ {0, 0, 0, 0, 0, 0},
        /* 8 */ {0, 0, 0, 0, kFresh, kFresh},
        /* 9 */ {0, 0, 0, 0, 0, kFresh},
        /* 10 */ {0, 0, 0, 0, 0, 0},
        /* 11 */ {0, 0, 0, 0, kFresh, kFresh},
    };
    const int a2 = padSlot(2, PAD_BUTTON_A), left1 = padSlot(1, PAD_BUTTON_LEFT),
              lt2 = padSlot(2, PAD_BUTTON_LT);
    for (const Row& row : rows) {
        frame();
        SCOPED_TRACE(frameNumber);
        EXPECT_EQ(input.pressed.slots[a2], row.pressedA2);
        EXPECT_EQ(input.held.slots[a2], row.heldA2);
        EXPECT_EQ(input.pressed.slots[left1], row.pressedLeft1);
        EXPECT_EQ(input.held.slots[left1], row.heldLeft1);
        EXPECT_EQ(input.pressed.slots[lt2], row.pressedLT2);
        EXPECT_EQ(input.held.slots[lt2], row.heldLT2);
    }
    // Frame 10: the stick past the dead zone downwards, but only at it sideways.
    EXPECT_EQ(input.held.slots[padSlot(1, PAD_BUTTON_DOWN)], kFresh);
    EXPECT_EQ(input.held.slots[padSlot(1, PAD_BUTTON_RIGHT)], 0);
    EXPECT_EQ(input.pressed.slots[padSlot(1, PAD_BUTTON_START)], kFresh);
    // SHIFT was held all along (frames 4 to 6 held the pad's LEFT through it), and no pad
    // but the two has a slot set.
    EXPECT_EQ(input.held.slots[SLOT_SHIFT], KEY_DOWN | KEY_FRESH | KEY_SHIFT);
    for (int slot = padSlot(3, 0); slot < kInputSlotCount; ++slot)
        ASSERT_EQ(input.held.slots[slot], 0) << slot;
}

// A pad takes the lowest number no connected pad holds; a removed pad's held inputs go
// at the next snapshot, and a pad plugged in again gets its number back.
TEST_F(PadsTest, HotPlugNumbersFromTheLowestFreeAndReleasesHeldInputs) {
    script("1 padadd 1\n"
           "1 padadd 2\n"
           "1 padadd 3\n"
           "2 paddown 2 PAD_B\n"
           "3 padremove 2\n"
           "5 padadd 9\n"
           "6 paddown 9 PAD_B\n");
    frame();
    EXPECT_EQ(numbers(), (std::set<int>{1, 2, 3}));
    frame();
    EXPECT_EQ(input.held.slots[padSlot(2, PAD_BUTTON_B)], kFresh);
    frame();
    EXPECT_EQ(numbers(), (std::set<int>{1, 3}));
    frame();
    EXPECT_EQ(input.held.slots[padSlot(2, PAD_BUTTON_B)], 0);
    EXPECT_TRUE(input.held.empty);
    frame();
    EXPECT_EQ(numbers(), (std::set<int>{1, 2, 3}));
    frame();
    EXPECT_EQ(input.pressed.slots[padSlot(2, PAD_BUTTON_B)], kFresh);
}

TEST_F(PadsTest, ThirtyPadsAtOnceAndPlugAndPullInOneFrame) {
    std::string text;
    for (int n = 1; n <= 30; ++n)
        text += "1 padadd " + std::to_string(n) + "\n2 paddown " + std::to_string(n) + " PAD_Y\n";
    text += "3 padadd 31\n3 padremove 31\n3 padremove 5\n4 padadd 32\n";
    script(text.c_str());
    frame();
    std::set<int> all;
    for (int n = 1; n <= 30; ++n)
        all.insert(n);
    EXPECT_EQ(numbers(), all);
    frame();
    for (int n = 1; n <= 30; ++n)
        EXPECT_EQ(input.pressed.slots[padSlot(n, PAD_BUTTON_Y)], kFresh) << n;
    frame();
    all.erase(5);
    EXPECT_EQ(numbers(), all);
    frame();
    all.insert(5);
    EXPECT_EQ(numbers(), all);
}

TEST_F(PadsTest, PadEventsForPadsNotPluggedInAreFatal) {
    struct {
        const char* text;
        const char* report;
    } const cases[] = {
        {"1 paddown 4 PAD_A\n", "input.txt,1: Pad 4 is not plugged in\n"},
        {"1 padadd 4\n2 padadd 4\n", "input.txt,2: Pad 4 is plugged in already\n"},
        {"1 padadd 4\n1 padremove 4\n1 padaxis 4 LT 5\n", "input.txt,3: Pad 4 is not plugged in\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        InputScript local;
        inputScriptParse(local, c.text, "input.txt");
        auto report = test::captureFatal([&] {
            for (uint32_t f = 1; f <= 2; ++f)
                inputScriptPush(local, f);
        });
        ASSERT_TRUE(report);
        EXPECT_EQ(report->substr(report->find('\n') + 1), c.report);
        virtualPadsUnplugAll(local.pads);
    }
}

// Lines for other platforms, comments and blank lines are skipped; each other line SDL
// cannot read is one warning naming it.
TEST_F(PadsTest, MappingLinesSDLCannotReadAreOneWarningEach) {
    std::string other = std::string("03000000000000000000000000000000,Elsewhere,a:b0,platform:") +
                        (std::string(SDL_GetPlatform()) == "Windows" ? "Linux" : "Windows") + ",";
    std::string text = "# pads\n"
                       "\n"
                       "03000000aaaa0000bbbb000000000000,Test pad,a:b0,b:b1,platform:" +
                       std::string(SDL_GetPlatform()) +
                       ",\n"
                       "not a mapping\n" +
                       other +
                       "\n"
                       "03000000aaaa0000cccc000000000000\n";
    testing::internal::CaptureStderr();
    padsAddMappings(text, "common/gamecontrollerdb.txt");
    std::string warnings = testing::internal::GetCapturedStderr();
    size_t second = warnings.find('\n') + 1;
    EXPECT_EQ(warnings.rfind("warning: common/gamecontrollerdb.txt,4: ", 0), 0u) << warnings;
    EXPECT_EQ(warnings.find("warning: common/gamecontrollerdb.txt,6: ", second), second)
        << warnings;
    EXPECT_EQ(warnings.find('\n', second), warnings.size() - 1) << warnings;
    char* mapping = SDL_GameControllerMappingForGUID(
        SDL_JoystickGetGUIDFromString("03000000aaaa0000bbbb000000000000"));
    ASSERT_NE(mapping, nullptr);
    EXPECT_NE(std::string(mapping).find("Test pad"), std::string::npos);
    SDL_free(mapping);
}

// The virtual device's own mapping is SDL's positional one: every pad name reaches its slot.
TEST_F(PadsTest, EveryPadNameReachesItsSlotThroughTheVirtualDevice) {
    static const char* const names[] = {"PAD_A",    "PAD_B",     "PAD_X",  "PAD_Y",   "PAD_START",
                                        "PAD_BACK", "PAD_LB",    "PAD_RB", "PAD_LT",  "PAD_RT",
                                        "PAD_LEFT", "PAD_RIGHT", "PAD_UP", "PAD_DOWN"};
    std::string text = "1 padadd 1\n";
    uint32_t f = 2;
    for (const char* name : names) {
        text += std::to_string(f) + " paddown 1 " + name + "\n";
        text += std::to_string(f + 1) + " padup 1 " + name + "\n";
        f += 2;
    }
    script(text.c_str());
    frame();
    for (int button = 0; button < kPadButtonCount; ++button) {
        SCOPED_TRACE(names[button]);
        frame();
        for (int slot = padSlot(1, 0); slot < padSlot(2, 0); ++slot)
            EXPECT_EQ(input.pressed.slots[slot], slot == padSlot(1, button) ? kFresh : 0);
        frame();
    }
}

} // namespace
} // namespace qm
