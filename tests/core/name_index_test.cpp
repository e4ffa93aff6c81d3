/*
 * Pins the name hash and its bucket: each case fixes the signed 32-bit hash and the bucket it
 * falls in. The NameIndex tests add names with values and look them up, including a bucket that
 * has to grow while the test adds to it.
 */
#include "core/name_index.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// The bucket is the absolute hash modulo 30: hero's 2090324915 leaves 5, the empty name's 5381
// leaves 11, and forest's -35253000 becomes 35253000, which leaves 0.
TEST(NameHash, FollowsTheFixedRecipeWithSignedBytesAndWrapAround) {
    struct Case {
        const char* name;
        int32_t hash;
        int bucket;
    } const cases[] = {
        {"hero", 2090324915, 5},
        {"enemy", 257997027, 27},
        {"", 5381, 11},
        {"forest", -35253000, 0},   // negative hash: absolute value first
        {"castle", -169210047, 27}, // shares enemy's bucket
        {"MAIN_MENU", -1468937698, 28},
        // UTF-8 bytes count as negative: unsigned bytes would give 5866513, bucket 13.
        {"\xC3\xA9", 5857809, 9},
        {"a very long name that wraps around many times", -190564869, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qm::nameHash(c.name), c.hash);
        EXPECT_EQ(qm::nameBucket(c.name), c.bucket);
    }
}

TEST(NameHash, BucketOfTheMostNegativeHashNeedsNoOverflow) {
    // INT32_MIN has no positive int32_t counterpart, so its bucket has to be found without
    // negating in 32 bits; 2147483648 = 71582788 × 30 + 8.
    EXPECT_EQ(qm::nameBucketOfHash(INT32_MIN), 8); // 2147483648 mod 30
    EXPECT_EQ(qm::nameBucketOfHash(INT32_MAX), 7);
    EXPECT_EQ(qm::nameBucketOfHash(-7), 7);
}

// Each test starts from a default-constructed index, and TearDown releases whatever was added.
struct NameIndexTest : ::testing::Test {
    qm::NameIndex index;
    void TearDown() override { qm::nameIndexDestroy(index); }
};

TEST_F(NameIndexTest, FindsTheFirstLiveEntryInInsertionOrder) {
    qm::nameIndexAdd(index, "hero", 3);
    qm::nameIndexAdd(index, "hero", 9);
    // An entry holding kNameAbsent is not live, so find passes over it and returns the later 4;
    // for hero, find stops at the first live entry, 3, and never reaches 9.
    qm::nameIndexAdd(index, "gone", qm::kNameAbsent);
    qm::nameIndexAdd(index, "gone", 4);
    EXPECT_EQ(qm::nameIndexFind(index, "hero"), 3);
    EXPECT_EQ(qm::nameIndexFind(index, "gone"), 4);
    EXPECT_EQ(qm::nameIndexFind(index, "never"), qm::kNameAbsent);
    EXPECT_EQ(qm::nameIndexFind(index, ""), qm::kNameAbsent);
}

TEST_F(NameIndexTest, ManyNamesInOneBucketAllStayFindable) {
    // Two-letter names of bucket 27, more than a bucket's first capacity.
    std::vector<std::string> names;
    // All 676 two-letter names are scanned and only those hashing to bucket 27 are kept; the
    // assertion below guarantees there are enough to outgrow the bucket's first capacity.
    for (char a = 'a'; a <= 'z'; ++a) {
        for (char b = 'a'; b <= 'z'; ++b) {
            std::string name{a, b};
            if (qm::nameBucket(name.c_str()) == 27) names.push_back(name);
        }
    }
    ASSERT_GT(names.size(), 2 * qm::kArrayInitialCapacity);
    for (size_t i = 0; i < names.size(); ++i)
        qm::nameIndexAdd(index, names[i].c_str(), static_cast<int32_t>(i));
    // Every collected name went into bucket 27, so that bucket's count equals the number of names.
    EXPECT_EQ(index.buckets[27].count(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(qm::nameIndexFind(index, names[i].c_str()), static_cast<int32_t>(i)) << names[i];
}

} // namespace
