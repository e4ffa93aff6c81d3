// Animation sequences: validation, the per-update advance with looping and backward play,
// and placement at an absolute position.
#include "gfx/animation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/error.h"
#include "support/fatal.h"

namespace qm::test {
namespace {

// Containers of the tests are lists of names; an element's value is its name's position.
using Names = std::vector<std::string>;

int32_t positionIn(const void* container, const AnimationElement& element) {
    const Names& names = *static_cast<const Names*>(container);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == element.name) return static_cast<int32_t>(i);
    }
    return kUnresolvedElement;
}

const Names kShown = {"A", "B", "C"};

AnimationSequence sequenceOf(std::initializer_list<std::pair<const char*, int32_t>> elements) {
    AnimationSequence sequence;
    for (const auto& [name, duration] : elements)
        sequence.elements.push_back({name, kUnresolvedElement, duration, {}});
    validateSequence(sequence, &kShown, positionIn);
    return sequence;
}

// The names shown by count updates from a fresh state, and the positions after each.
struct Playback {
    std::string shown;
    std::vector<double> positions;
};

Playback play(const AnimationSequence& sequence, double speed, int count, bool loop = true) {
    AnimationState state;
    state.speed = speed;
    Playback run;
    for (int i = 0; i < count; ++i) {
        int32_t value = sequenceAdvance(sequence, state, loop);
        run.shown += value < 0 ? "-" : kShown[static_cast<std::size_t>(value)];
        run.positions.push_back(state.position);
    }
    return run;
}

TEST(AnimationSequence, AdvanceLoopsAtTheTotal) {
    AnimationSequence ab = sequenceOf({{"A", 3}, {"B", 2}});
    EXPECT_EQ(ab.total, 5);
    Playback one = play(ab, 1, 6);
    EXPECT_EQ(one.shown, "AAABBA");
    EXPECT_EQ(one.positions, (std::vector<double>{1, 2, 3, 4, 5, 1}));
    // A speed above the total advances by its remainder: 2 ticks an update.
    Playback seven = play(ab, 7, 5);
    EXPECT_EQ(seven.shown, "ABAAB");
    EXPECT_EQ(seven.positions, (std::vector<double>{2, 4, 1, 3, 5}));
    // A whole cycle an update: the frame never changes.
    EXPECT_EQ(play(ab, 5, 6).shown, "BBBBBB");
    // Played time keeps growing across loops.
    AnimationState state;
    for (int i = 0; i < 12; ++i)
        sequenceAdvance(ab, state, true);
    EXPECT_EQ(state.played, 12);
    EXPECT_EQ(state.position, 2);
}

TEST(AnimationSequence, RepeatIsNeverLeftAndNonLoopingSequencesRunOut) {
    AnimationSequence repeat = sequenceOf({{"A", 3}, {"B", kRepeatDuration}});
    EXPECT_EQ(repeat.total, kRepeatDuration);
    EXPECT_EQ(play(repeat, 1, 40).shown, "AAA" + std::string(37, 'B'));

    AnimationSequence ab = sequenceOf({{"A", 3}, {"B", 2}});
    Playback once = play(ab, 1, 7, false);
    EXPECT_EQ(once.shown, "AAABB-A");
    EXPECT_EQ(once.positions[5], 0); // back at the start after running out
    // Played backwards it runs out when it passes the start, at once from a fresh state.
    EXPECT_EQ(play(ab, -1, 3, false).shown, "---");
    AnimationState state;
    state.speed = -1;
    state.position = 5;
    sequencePlace(ab, state);
    std::string shown;
    for (int i = 0; i < 5; ++i) {
        int32_t value = sequenceAdvance(ab, state, false);
        shown += value < 0 ? "-" : kShown[static_cast<std::size_t>(value)];
    }
    EXPECT_EQ(shown, "BAAA-");
    EXPECT_EQ(state.index, 0);
    EXPECT_EQ(state.position, 0);
}

TEST(AnimationSequence, BackwardPlayShowsEachElementForItsDuration) {
    AnimationSequence ab = sequenceOf({{"A", 3}, {"B", 2}});
    Playback back = play(ab, -1, 10);
    EXPECT_EQ(back.shown, "BAAABBAAAB");
    // The position counts down through the cycle and wraps to the total.
    EXPECT_EQ(back.positions, (std::vector<double>{4, 3, 2, 1, 5, 4, 3, 2, 1, 5}));
    Playback fast = play(ab, -7, 3);
    EXPECT_EQ(fast.positions, (std::vector<double>{3, 1, 4}));
    EXPECT_EQ(fast.shown, "AAB");
}

TEST(AnimationSequence, PlacementCountsPositionsFromOne) {
    AnimationSequence abc = sequenceOf({{"A", 3}, {"B", 2}, {"C", 1}});
    struct Case {
        double position;
        double placed;
        int32_t index;
        double elapsed;
    };
    const Case cases[] = {
        {1, 1, 0, 1}, {3, 3, 0, 3},  {4, 4, 1, 1},  {6, 6, 2, 1},  {0, 6, 2, 1},
        {7, 1, 0, 1}, {12, 6, 2, 1}, {-1, 5, 1, 2}, {-6, 6, 2, 1}, {4.9, 4, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        AnimationState state;
        state.position = c.position;
        sequencePlace(abc, state);
        EXPECT_EQ(state.position, c.placed);
        EXPECT_EQ(state.index, c.index);
        EXPECT_EQ(state.elapsed, c.elapsed);
    }
    AnimationSequence repeat = sequenceOf({{"A", 2}, {"B", kRepeatDuration}});
    AnimationState state;
    state.position = 1000;
    sequencePlace(repeat, state);
    EXPECT_EQ(state.index, 1);
    EXPECT_EQ(state.elapsed, 998);
}

TEST(AnimationSequence, FrameIsTheCeilingOfThePosition) {
    AnimationState state;
    EXPECT_EQ(animationFrame(state), 1);
    state.position = 2.25;
    EXPECT_EQ(animationFrame(state), 3);
    state.position = 4;
    EXPECT_EQ(animationFrame(state), 4);
}

// Elements read from a file keep their line (element i on line 10 + i): the fault of one
// names it.
TEST(AnimationSequence, ValidationFaults) {
    struct Case {
        const char* rule;
        std::vector<std::pair<const char*, int32_t>> elements;
        const char* message;
        const char* file = ""; // where the elements were written, "" from a script
    };
    const Case cases[] = {
        {"empty", {}, "Empty sequence\n"},
        {"unknown name",
         {{"A", 1}, {"Z", 1}},
         "Failed to find sequence element Z in given container\n"},
        {"REPEAT before the end",
         {{"A", kRepeatDuration}, {"B", 1}},
         "Sequence has unreachable elements \n"},
        {"too long", {{"A", kRepeatDuration - 1}, {"B", 2}}, "Sequence durations too large\n"},
        {"unknown name, from a file",
         {{"A", 1}, {"Z", 1}},
         "Failed to find sequence element Z in given container\n  at f.txt,11: FRAMES\n",
         "f.txt"},
        {"REPEAT before the end, from a file",
         {{"A", 2}, {"B", kRepeatDuration}, {"C", 1}},
         "Sequence has unreachable elements \n  at f.txt,11: FRAMES\n",
         "f.txt"},
        {"too long, from a file",
         {{"A", kRepeatDuration - 1}, {"B", 2}},
         "Sequence durations too large\n  at f.txt,11: FRAMES\n",
         "f.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        AnimationSequence sequence;
        int32_t line = 10;
        for (const auto& [name, duration] : c.elements)
            sequence.elements.push_back(
                {name, kUnresolvedElement, duration, {c.file, line++, "G", "FRAMES", ""}});
        auto report = captureFatal([&] { validateSequence(sequence, &kShown, positionIn); });
        ASSERT_TRUE(report);
        EXPECT_EQ(report->substr(report->find('\n') + 1), c.message);
    }
}

TEST(AnimationSequence, DurationValues) {
    EXPECT_EQ(interpretDuration("REPEAT"), kRepeatDuration);
    EXPECT_EQ(interpretDuration(" 12 "), 12);
    struct Case {
        const char* text;
        const char* message;
    };
    for (const Case& c : {Case{"0", "Duration not positive"}, Case{"-3", "Duration not positive"},
                          Case{"repeat", "Failed to interpret repeat as an integer"}}) {
        SCOPED_TRACE(c.text);
        int cls = tryFrame(0, nullptr, [&] { interpretDuration(c.text); });
        EXPECT_EQ(cls, ERROR_RECOVERABLE);
        EXPECT_STREQ(latestMessage(), c.message);
    }
}

} // namespace
} // namespace qm::test
