/*
 * Tests the Arc2 container, which gathers values under a name and a type tag while unlocked and,
 * once locked, also answers by position. Each test gets a fresh Arc2 from the fixture and fills it
 * with heap NamedRecords as maps or players. Most tests then lock it and check that positions
 * follow the dictionary's bucket order, not the order of addition. Absent names and indices must
 * give their markers, and misuse before or after locking must end in a fatal report with the
 * expected message, or none. TearDown has to free the Arc2 whether or not the test locked it.
 */
#include "core/arc2.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fatal_cases.h"
#include "core/memory.h"
#include "core/nvar_fixture.h"

namespace {

constexpr qm::SourceTag kSourceTag = "83EE3FB569DED20";

using qm::test::NamedRecord;

// Fixture holding one Arc2 per test; a test that destroys it itself sets arc2 to nullptr so
// TearDown skips both branches.
struct Arc2Test : qm::test::NVarFixture {
    qm::Arc2* arc2 = nullptr;

    void SetUp() override {
        NVarFixture::SetUp();
        arc2 = qm::arc2Create();
    }
    void TearDown() override {
        // Only a locked Arc2 goes through arc2Destroy, since UnlockedMisuseIsFatal shows that call
        // is fatal while unlocked.
        if (arc2 && arc2->lock) {
            qm::arc2Destroy(arc2);
        } else if (arc2) {
            // An unlocked Arc2 cannot be destroyed through its interface: take it apart.
            qm::dictDestroy(arc2->entries, false);
            // The Arc2 block itself is released after its dictionary, whose destroy with false
            // also destroys the values, as the dictionary tests' destroyed counts show.
            TRACKED_FREE(arc2);
        }
        NVarFixture::TearDown();
    }
    // The record is handed to the Arc2, which destroys it with the rest; the returned pointer lets
    // tests compare lookups by identity.
    NamedRecord* addMap(const char* name) {
        auto* map = new NamedRecord{name, 0};
        qm::arc2Add(arc2, name, map, qm::NVar_MAPINSTANCE);
        return map;
    }
    // Adds n default records tagged NVar_PLAYER under the names player0 to player(n-1); n = 3
    // gives player0, player1, player2.
    void addPlayers(int n) {
        for (int i = 0; i < n; ++i) {
            std::string name = "player" + std::to_string(i);
            qm::arc2Add(arc2, name.c_str(), new NamedRecord{}, qm::NVar_PLAYER);
        }
    }
};

// enemy is added first, yet after locking hero holds index 0 because its bucket comes earlier.
TEST_F(Arc2Test, LockingNumbersByBucketNotByAddition) {
    NamedRecord* enemy = addMap("enemy");                             // bucket 27
    NamedRecord* hero = addMap("hero");                               // bucket 5
    // Name lookup works before locking as well as after it.
    EXPECT_EQ(qm::arc2Get(arc2, "hero", qm::NVar_MAPINSTANCE), hero); // unlocked lookup
    qm::arc2Lock(arc2);
    const int32_t tag = qm::NVar_MAPINSTANCE;
    EXPECT_EQ(qm::arc2At(arc2, 0, tag), hero);
    EXPECT_EQ(qm::arc2At(arc2, 1, tag), enemy);
    EXPECT_STREQ(qm::arc2NameAt(arc2, 0, tag), "hero");
    EXPECT_STREQ(qm::arc2NameAt(arc2, 1, tag), "enemy");
    EXPECT_EQ(qm::arc2IndexOf(arc2, "enemy", tag), 1);
    EXPECT_EQ(qm::arc2Get(arc2, "enemy", tag), enemy);
    // Locking neither adds nor drops entries.
    EXPECT_EQ(arc2->count, 2);
}

// castle and enemy share a bucket, so castle, added first, takes 1 and enemy 2; hero's earlier
// bucket keeps it at 0.
TEST_F(Arc2Test, NamesOfOneBucketKeepTheirAdditionOrder) {
    NamedRecord* castle = addMap("castle"); // bucket 27, like enemy
    NamedRecord* hero = addMap("hero");
    NamedRecord* enemy = addMap("enemy");
    qm::arc2Lock(arc2);
    const int32_t tag = qm::NVar_MAPINSTANCE;
    EXPECT_EQ(qm::arc2At(arc2, 0, tag), hero);
    EXPECT_EQ(qm::arc2At(arc2, 1, tag), castle);
    EXPECT_EQ(qm::arc2At(arc2, 2, tag), enemy);
}

TEST_F(Arc2Test, AbsentNamesAndIndicesGiveTheirMarkers) {
    addMap("hero");
    addMap("enemy");
    qm::arc2Lock(arc2);
    const int32_t tag = qm::NVar_MAPINSTANCE;
    // An unknown name gives INT32_MIN, while an index outside 0 to count-1 on either side gives
    // nullptr from arc2At.
    EXPECT_EQ(qm::arc2IndexOf(arc2, "cave", tag), INT32_MIN);
    EXPECT_EQ(qm::arc2At(arc2, 2, tag), nullptr);
    EXPECT_EQ(qm::arc2At(arc2, -1, tag), nullptr);
    EXPECT_EQ(qm::arc2Get(arc2, "cave", tag), nullptr);
}

// 1024 is the largest count that locks, since 1025 is fatal in LockingMisuseIsFatal.
TEST_F(Arc2Test, AThousandAndTwentyFourItemsLockAndAreDestroyedWithTheirValues) {
    addPlayers(1024);
    qm::arc2Lock(arc2);
    // Name at i looked up again must give back i, so the index and name tables agree at every
    // position.
    for (int32_t i = 0; i < 1024; ++i)
        ASSERT_EQ(qm::arc2IndexOf(arc2, qm::arc2NameAt(arc2, i, qm::NVar_PLAYER), qm::NVar_PLAYER),
                  i);
    qm::arc2Destroy(arc2);
    // Cleared so TearDown does not free the destroyed Arc2 a second time.
    arc2 = nullptr;
    // Every one of the 1024 records was destroyed with the Arc2.
    EXPECT_EQ(destroyed, 1024);
}

TEST_F(Arc2Test, LockingMisuseIsFatal) {
    qm::test::expectFatalCases({
        {"empty", [&] { qm::arc2Lock(arc2); }, "Tried to lock empty arc2"},
    });
    // The empty case runs first, while nothing has been added; the 1025-item lock then fails on
    // size.
    addPlayers(1025);
    qm::test::expectFatalCases({
        {"1025 items", [&] { qm::arc2Lock(arc2); }, "Invalid size"},
    });
}

// Locking counts the entries it meets while walking the dictionary and compares them with count,
// here 3 seen against 4 claimed.
TEST_F(Arc2Test, IterationThatMissesEntriesIsFatal) {
    addPlayers(3);
    ++arc2->count; // the count claims an entry the dictionary does not hold
    qm::test::expectFatalCases({
        {"count mismatch", [&] { qm::arc2Lock(arc2); },
         "Items seen during iteration did not match expected item count"},
    });
}

// Before locking, only additions and name lookups are allowed; positional queries and destroy are
// fatal.
TEST_F(Arc2Test, UnlockedMisuseIsFatal) {
    addMap("hero");
    const int32_t tag = qm::NVar_MAPINSTANCE;
    // Shares the name "hero" with the stored map, so adding it must be refused as a duplicate.
    NamedRecord twin{"hero", 0};
    qm::test::expectFatalCases({
        {"index lookup", [&] { qm::arc2At(arc2, 0, tag); }, "Expected Arc2 to be locked"},
        {"name lookup", [&] { qm::arc2NameAt(arc2, 0, tag); }, "Expected Arc2 to be locked"},
        {"index of", [&] { qm::arc2IndexOf(arc2, "hero", tag); }, "Expected Arc2 to be locked"},
        {"destroy", [&] { qm::arc2Destroy(arc2); }, "Expected Arc2 to be locked"},
        {"duplicate", [&] { qm::arc2Add(arc2, twin.name, &twin, qm::NVar_MAPINSTANCE); },
         "An item with given name already exists in dictionary"},
        {"empty name", [&] { qm::arc2Add(arc2, "", &twin, tag); }, "Invalid range"},
        {"another tag by name", [&] { qm::arc2Get(arc2, "hero", qm::NVar_PLAYER); }, nullptr},
    });
    // None of the refused additions was counted.
    EXPECT_EQ(arc2->count, 1);
}

// After locking, a second lock or an addition is fatal. Unlike arc2At, which returns nullptr for
// index 2, arc2NameAt is fatal past the count. A tag other than the stored one is fatal without
// message.
TEST_F(Arc2Test, LockedMisuseIsFatal) {
    addMap("hero");
    qm::arc2Lock(arc2);
    const int32_t tag = qm::NVar_MAPINSTANCE;
    NamedRecord late{"late", 0};
    qm::test::expectFatalCases({
        {"second lock", [&] { qm::arc2Lock(arc2); }, "Expected Arc2 to be unlocked"},
        {"add after locking", [&] { qm::arc2Add(arc2, late.name, &late, qm::NVar_MAPINSTANCE); },
         "Expected Arc2 to be unlocked"},
        {"name out of range", [&] { qm::arc2NameAt(arc2, 1, tag); }, nullptr},
        {"another tag by index", [&] { qm::arc2At(arc2, 0, qm::NVar_PLAYER); }, nullptr},
        {"another tag for the name", [&] { qm::arc2NameAt(arc2, 0, qm::NVar_PLAYER); }, nullptr},
    });
}

} // namespace
