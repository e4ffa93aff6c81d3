/*
 * Drives the linkCon list through create, append, remove, indexed lookup and destroy, with
 * NVar_PLAYER items counted by the fixture's destroying handler. Misuse cases go through
 * expectFatalCases, which compares each report with the location of the last raise.
 */
#include "core/link_con.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/fatal_cases.h"
#include "core/nvar_fixture.h"

namespace {

using LinkConTest = qm::test::NVarFixture;
using qm::test::NamedRecord;

// Walks linkConNth from index 0 until it returns null, so the list's contents come back in order;
// the loop stops at the first null.
std::vector<void*> items(const qm::linkCon* list) {
    std::vector<void*> result;
    for (int64_t n = 0; void* item = qm::linkConNth(list, qm::NVar_PLAYER, n); ++n)
        result.push_back(item);
    return result;
}

TEST_F(LinkConTest, KeepsInsertionOrderThroughRemovalsAtEveryPosition) {
    qm::linkCon* list = qm::linkConCreate(qm::NVar_PLAYER);
    std::vector<NamedRecord*> r;
    for (int i = 0; i < 5; ++i) {
        r.push_back(new NamedRecord{"r", i});
        qm::linkConAppend(list, r.back(), qm::NVar_PLAYER);
    }
    // Removing the middle, then the head, then the tail exercises each relinking case once.
    qm::linkConRemove(list, r[2], qm::NVar_PLAYER); // middle
    qm::linkConRemove(list, r[0], qm::NVar_PLAYER); // head
    qm::linkConRemove(list, r[4], qm::NVar_PLAYER); // tail
    EXPECT_EQ(items(list), (std::vector<void*>{r[1], r[3]}));
    // A negative index gives null rather than counting back from the tail.
    EXPECT_EQ(qm::linkConNth(list, qm::NVar_PLAYER, -1), nullptr);
    // r[0] only lands after r[3] if removing r[4] moved the list's tail link back to r[3].
    qm::linkConAppend(list, r[0], qm::NVar_PLAYER); // the tail link was repaired
    EXPECT_EQ(items(list), (std::vector<void*>{r[1], r[3], r[0]}));
    // r[2] and r[4] are no longer in the list, so the test deletes them itself; destroy with false
    // releases the three remaining items through the handler, which is why the count is 3.
    delete r[2];
    delete r[4];
    qm::linkConDestroy(list, false);
    EXPECT_EQ(destroyed, 3);
}

TEST_F(LinkConTest, DestroyCanKeepTheItems) {
    NamedRecord kept{"kept", 1};
    qm::linkCon* list = qm::linkConCreate(qm::NVar_PLAYER);
    qm::linkConAppend(list, &kept, qm::NVar_PLAYER);
    // Passing true leaves the items alone, which matters here because kept lives on the stack.
    qm::linkConDestroy(list, true);
    EXPECT_EQ(destroyed, 0);
}

TEST_F(LinkConTest, MisuseIsFatal) {
    NamedRecord stranger{"stranger", 1};
    qm::linkCon* list = qm::linkConCreate(qm::NVar_PLAYER);
    // Only the absent-item case carries a message; the append under a different tag is fatal with
    // a bare report.
    qm::test::expectFatalCases({
        {"removing an absent item", [&] { qm::linkConRemove(list, &stranger, qm::NVar_PLAYER); },
         "Failed to find content in linkCon"},
        {"appending with another tag", [&] { qm::linkConAppend(list, &stranger, qm::NVar_BLOCK); },
         nullptr},
    });
    qm::linkConDestroy(list, true);
}

} // namespace
