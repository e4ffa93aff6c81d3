/*
 * Tests TypedArray, a fixed-count array whose slots are read and written under the NVar tag it was
 * created with. Reads outside the range return null. Writes outside the range and a mismatched tag
 * on either call are fatal. Destroying the array destroys each record it holds, which the fixture
 * counts in destroyed.
 */
#include "core/typed_array.h"

#include <gtest/gtest.h>

#include "core/fatal_cases.h"
#include "core/nvar_fixture.h"

namespace {

using TypedArrayTest = qm::test::NVarFixture;
using qm::test::NamedRecord;

TEST_F(TypedArrayTest, GetsAndSetsInRangeAndDestroysWhatItHolds) {
    qm::TypedArray* array = qm::typedArrayCreate(qm::NVar_PLAYER, 3);
    auto* a = new NamedRecord{"a", 1};
    auto* c = new NamedRecord{"c", 3};
    qm::typedArraySet(array, 0, a, qm::NVar_PLAYER);
    qm::typedArraySet(array, 2, c, qm::NVar_PLAYER);
    EXPECT_EQ(qm::typedArrayGet(array, 0, qm::NVar_PLAYER), a);
    EXPECT_EQ(qm::typedArrayGet(array, 1, qm::NVar_PLAYER), nullptr);
    // Index 3 equals the count and -1 is below zero; reading either returns null instead of
    // failing.
    EXPECT_EQ(qm::typedArrayGet(array, 3, qm::NVar_PLAYER), nullptr);
    EXPECT_EQ(qm::typedArrayGet(array, -1, qm::NVar_PLAYER), nullptr);
    qm::typedArrayDestroy(array);
    // Only the two filled slots are destroyed; the empty slot 1 adds nothing.
    EXPECT_EQ(destroyed, 2);
}

TEST_F(TypedArrayTest, MisuseIsFatal) {
    qm::TypedArray* array = qm::typedArrayCreate(qm::NVar_PLAYER, 2);
    qm::test::expectFatalCases({
        {"set below the range", [&] { qm::typedArraySet(array, -1, nullptr, qm::NVar_PLAYER); },
         "Invalid index"},
        {"set at the count", [&] { qm::typedArraySet(array, 2, nullptr, qm::NVar_PLAYER); },
         "Invalid index"},
        {"get with another tag", [&] { qm::typedArrayGet(array, 0, qm::NVar_BLOCK); }, nullptr},
        {"set with another tag", [&] { qm::typedArraySet(array, 0, nullptr, qm::NVar_BLOCK); },
         nullptr},
    });
    qm::typedArrayDestroy(array);
}

} // namespace
