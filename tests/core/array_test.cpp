/*
 * Tests the growable Array and its free functions. An Array does not exist until its first append,
 * which creates it with room for 8; a full array doubles. arrayInsertGap moves the tail up to open
 * a gap and grows to twice the count it needs. arrayErase removes a half-open range. Bad positions
 * are fatal without message and leave the contents as they were.
 */
#include "core/array.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/fatal_cases.h"

namespace {

using qm::Array;

// Built by appending, so the capacity stays 8 up to eight values.
Array<int> arrayOf(std::initializer_list<int> values) {
    Array<int> array;
    for (int v : values)
        qm::arrayAppend(array, v);
    return array;
}

// Copies the elements into a vector so whole contents compare in one check.
std::vector<int> contents(const Array<int>& array) {
    return {array.begin(), array.end()};
}

TEST(GrowableArray, AppendCreatesWithEightAndDoublesWhenFull) {
    Array<int> array;
    // A default Array has no storage until the first append.
    EXPECT_FALSE(array.exists());
    for (int i = 0; i < 8; ++i)
        qm::arrayAppend(array, i);
    EXPECT_EQ(array.capacity(), 8u);
    // The ninth value finds all 8 places taken, so the capacity doubles to 16.
    qm::arrayAppend(array, 8);
    EXPECT_EQ(array.capacity(), 16u);
    EXPECT_EQ(contents(array), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    qm::arrayDestroy(array);
}

TEST(GrowableArray, InsertGapMovesTheTailAndGrowsToTwiceTheNeed) {
    struct Case {
        int n;
        uint64_t capacity; // count 3 + n reaching 8 doubles (3 + n)
    } const cases[] = {{4, 8}, {5, 16}, {6, 18}};
    // With n = 4 the seven elements fit in 8; n = 5 needs 8, which reaches the capacity and gives
    // 16; n = 6 needs 9 and gives 18.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        Array<int> array = arrayOf({10, 20, 30});
        qm::arrayInsertGap(array, 1, static_cast<uint64_t>(c.n));
        EXPECT_EQ(array.capacity(), c.capacity);
        ASSERT_EQ(array.count(), 3u + static_cast<uint64_t>(c.n));
        EXPECT_EQ(array[0], 10);
        // The gap starts at position 1, so the old element 1 moves to 1 + n and the old element 2
        // to 2 + n; the gap's contents are not checked.
        EXPECT_EQ(array[1 + c.n], 20);
        EXPECT_EQ(array[2 + c.n], 30);
        qm::arrayDestroy(array);
    }
}

TEST(GrowableArray, EraseClosesTheRange) {
    Array<int> array = arrayOf({0, 1, 2, 3, 4, 5});
    // Removes positions 1 and 2 only, the end being excluded: {0..5} becomes {0, 3, 4, 5}.
    qm::arrayErase(array, 1, 3);
    EXPECT_EQ(contents(array), (std::vector<int>{0, 3, 4, 5}));
    // End 4 equals the count, so the last two values, 4 and 5, go.
    qm::arrayErase(array, 2, 4);
    EXPECT_EQ(contents(array), (std::vector<int>{0, 3}));
    qm::arrayDestroy(array);
}

// A gap must open before an existing element, and an erase range must be non-empty, in order and
// within the count.
TEST(GrowableArray, BadPositionsAreFatalWithoutMessage) {
    Array<int> array = arrayOf({1, 2, 3});
    Array<int> absent;
    qm::test::expectFatalCases({
        {"gap at the count", [&] { qm::arrayInsertGap(array, 3, 1); }, nullptr},
        {"gap in an absent array", [&] { qm::arrayInsertGap(absent, 0, 1); }, nullptr},
        {"empty erase", [&] { qm::arrayErase(array, 1, 1); }, nullptr},
        {"reversed erase", [&] { qm::arrayErase(array, 2, 1); }, nullptr},
        {"erase past the count", [&] { qm::arrayErase(array, 1, 4); }, nullptr},
        {"erase from the count", [&] { qm::arrayErase(array, 3, 4); }, nullptr},
    });
    // None of the failed calls changed the array.
    EXPECT_EQ(contents(array), (std::vector<int>{1, 2, 3}));
    qm::arrayDestroy(array);
}

} // namespace
