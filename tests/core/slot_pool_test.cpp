/*
 * Checks the slot pool: fixed-size slots carved from blocks and handed out in address order within
 * a block. A freed slot is reused lowest first, but only once the newest block is full, and a
 * release finds its block by address. The fixture holds one pool that TearDown destroys;
 * poolCreate takes the slot size and the first block's slot count. The last test checks that the
 * drawing pools in the container state get their slot sizes and one 256-slot block each.
 */
#include "core/slot_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/container_state.h"
#include "core/drawing_pools.h"
#include "core/fatal_cases.h"

namespace {

// Slot i of a block lies i × 24 bytes after slot 0.
constexpr uint64_t kSlotSize = 24;

struct SlotPoolTest : ::testing::Test {
    qm::SlotPool pool;
    void TearDown() override { qm::poolDestroy(pool); }

    // Collects n consecutive poolAllocate results in the order they were handed out.
    std::vector<char*> allocate(int n) {
        std::vector<char*> slots;
        for (int i = 0; i < n; ++i)
            slots.push_back(static_cast<char*>(qm::poolAllocate(pool)));
        return slots;
    }
};

TEST_F(SlotPoolTest, FirstBlockHandsOut256SlotsInOrderThenANewBlockIsAdded) {
    qm::poolCreate(pool, kSlotSize, 256);
    std::vector<char*> first = allocate(256);
    for (int i = 1; i < 256; ++i)
        ASSERT_EQ(first[i], first[0] + i * kSlotSize) << i;
    // The 257th allocation finds the first block full and adds a second block, whose slot lies
    // outside the first block's address range.
    char* next = static_cast<char*>(qm::poolAllocate(pool));
    EXPECT_EQ(pool.blocks.count(), 2u);
    EXPECT_TRUE(next < first[0] || next > first[255]);
}

TEST_F(SlotPoolTest, ReuseTakesTheNewestBlockWithRoomBeforeOlderFreedSlots) {
    qm::poolCreate(pool, kSlotSize, 256);
    std::vector<char*> first = allocate(256);
    char* secondBlock = static_cast<char*>(qm::poolAllocate(pool));
    // Block two still has 255 unused slots, so allocation fills those first, at secondBlock + 24
    // onward, and only then returns first[0]; no third block is added.
    qm::poolRelease(pool, first[0]);
    // The second block still has room, so the freed slot of the first waits.
    std::vector<char*> rest = allocate(255);
    for (int i = 0; i < 255; ++i)
        ASSERT_EQ(rest[i], secondBlock + (i + 1) * kSlotSize) << i;
    EXPECT_EQ(qm::poolAllocate(pool), first[0]);
    EXPECT_EQ(pool.blocks.count(), 2u);
}

TEST_F(SlotPoolTest, ReleasedSlotsComeBackLowestFirstAcrossMapWords) {
    qm::poolCreate(pool, kSlotSize, 256);
    std::vector<char*> slots = allocate(200);
    // Released highest first, the slots come back lowest first; only after that does allocation
    // continue at slot 200, the first slot never used.
    for (int i : {130, 70, 5})
        qm::poolRelease(pool, slots[i]);
    EXPECT_EQ(qm::poolAllocate(pool), slots[5]);
    EXPECT_EQ(qm::poolAllocate(pool), slots[70]);
    EXPECT_EQ(qm::poolAllocate(pool), slots[130]);
    EXPECT_EQ(qm::poolAllocate(pool), slots[199] + kSlotSize);
}

TEST_F(SlotPoolTest, SmallerFirstBlockNeverHandsOutSlotsPastItsCount) {
    qm::poolCreate(pool, kSlotSize, 128);
    // A first block of 128 slots gives out exactly 128 contiguous slots; the 129th comes from a
    // new block, and that block has 256 slots rather than the first block's 128.
    std::vector<char*> slots = allocate(129);
    for (int i = 1; i < 128; ++i)
        ASSERT_EQ(slots[i], slots[0] + i * kSlotSize) << i;
    EXPECT_EQ(pool.blocks.count(), 2u);
    EXPECT_EQ(pool.blocks[1]->slotCount, 256u);
    EXPECT_NE(slots[128], slots[0] + 128 * kSlotSize);
}

TEST_F(SlotPoolTest, ReleasingAnAddressOutsideEveryBlockIsFatalWithoutMessage) {
    qm::poolCreate(pool, kSlotSize, 128);
    char* first = static_cast<char*>(qm::poolAllocate(pool));
    int local = 0;
    // Both first + 128 × 24 (one past the last slot) and first - 1 lie outside the only block, so
    // each release is fatal with a bare report.
    qm::test::expectFatalCases({
        {"unrelated address", [&] { qm::poolRelease(pool, &local); }, nullptr},
        {"just past the last slot", [&] { qm::poolRelease(pool, first + 128 * kSlotSize); },
         nullptr},
        {"just before the first slot", [&] { qm::poolRelease(pool, first - 1); }, nullptr},
    });
}
// Releases find their block among many, whatever order the heap placed the blocks in: every
// slot of twenty blocks released in a scrambled order is handed out again, and no block is
// added for it.
TEST_F(SlotPoolTest, ReleasesAcrossManyBlocksFreeExactlyTheirSlots) {
    qm::poolCreate(pool, kSlotSize, 256);
    // 20 × 256 allocations fill exactly 20 blocks.
    std::vector<char*> slots = allocate(20 * 256);
    std::vector<char*> order = slots;
    for (std::size_t i = 0; i < order.size(); ++i)
        std::swap(order[i], order[(i * 7919) % order.size()]);
    for (char* slot : order)
        qm::poolRelease(pool, slot);
    std::vector<char*> again = allocate(20 * 256);
    // Allocating all 5120 slots again adds no 21st block, so every release freed the slot it was
    // given.
    EXPECT_EQ(pool.blocks.count(), 20u);
    std::sort(slots.begin(), slots.end());
    std::sort(again.begin(), again.end());
    // Once sorted, the two address lists match: the same slots came back, with none lost or
    // repeated.
    EXPECT_EQ(again, slots);
}

TEST(DrawingPools, AreCreatedWithTheirSlotSizesAndOneFullBlockEach) {
    qm::DrawingPools& pools = qm::containerState().drawing;
    // Copies the pools held in the container state so they can be put back after
    // drawingPoolsCreate overwrites them.
    const qm::DrawingPools running = pools; // the engine's own, if a test started it
    qm::drawingPoolsCreate(
        {.animationSequence = 40, .tilePlacement = 96, .tileKind = 64, .canvasLayer = 128});
    struct Case {
        const qm::SlotPool& pool;
        uint64_t slotSize;
    } const cases[] = {{pools.animationSequences, 40},
                       {pools.tilePlacements, 96},
                       {pools.tileKinds, 64},
                       {pools.canvasLayers, 128}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.pool.slotSize, c.slotSize);
        ASSERT_EQ(c.pool.blocks.count(), 1u);
        EXPECT_EQ(c.pool.blocks[0]->slotCount, 256u);
    }
    // After destroy, no pool keeps a block, which the exists checks below confirm for each one.
    qm::drawingPoolsDestroy();
    for (const Case& c : cases)
        EXPECT_FALSE(c.pool.blocks.exists());
    // Puts back the pools that were there before the test.
    pools = running;
}

} // namespace
