// Draw tree and slot pool costs at the scale of a large map: 10,000 drawable items.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "core/draw_tree.h"
#include "core/slot_pool.h"

namespace {

constexpr int kItems = 10000;
// 10,000 items are 3,333 tiles and one more item, and 3,334 tiles at 50 per row end in row 66, so
// the map is 67 rows deep.
constexpr int kColumns = 50; // 3 layers of 50 x 67 tiles

// Tiles cycle through these four keys (tile % 4), so many items share each key.
const qm::DrawTextureKey kFrames[4] = {{1, 0, 0}, {1, 1, 0}, {1, 2, 0}, {2, 0, 0}};

// Tiles of three layers (z 1, 0 and -1), laid out row by row as a map registers them.
std::vector<qm::DrawItem> tileItems() {
    std::vector<qm::DrawItem> items;
    items.reserve(kItems);
    // Three consecutive items are the three layers of one tile at z 1, 0, -1. For example, i = 152
    // gives layer 2 and tile 50, so x = 0, y = 16, z = -1.
    for (int i = 0; i < kItems; ++i) {
        int layer = i % 3;
        int tile = i / 3;
        items.push_back({&kFrames[tile % 4], (tile % kColumns) * 16, (tile / kColumns) * 16,
                         1 - layer, 1.0, 1});
    }
    return items;
}

std::vector<qm::DrawItem*> pointersTo(std::vector<qm::DrawItem>& items, bool shuffled) {
    std::vector<qm::DrawItem*> pointers;
    for (qm::DrawItem& item : items)
        pointers.push_back(&item);
    // The fixed seed gives the same shuffled order on every run, so timings can be compared.
    if (shuffled) std::shuffle(pointers.begin(), pointers.end(), std::mt19937(42));
    return pointers;
}

// Adds each visit's multiplicity to the counter in context, counting a multiplicity of zero as
// one.
void countVisit(qm::DrawItem*, uint64_t multiplicity, void* context) {
    *static_cast<uint64_t*>(context) += multiplicity ? multiplicity : 1;
}

void BM_DrawTreeInsert(benchmark::State& state) {
    std::vector<qm::DrawItem> items = tileItems();
    std::vector<qm::DrawItem*> order = pointersTo(items, state.range(0) != 0);
    for (auto _ : state) {
        qm::DrawTree tree;
        qm::drawTreeCreate(tree);
        for (qm::DrawItem* item : order)
            qm::drawTreeInsert(tree, item);
        // Destroying the tree is kept out of the timing, so only creating it and the 10,000
        // inserts are measured.
        state.PauseTiming();
        qm::drawTreeDestroy(tree);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_DrawTreeInsert)->ArgName("shuffled")->Arg(0)->Arg(1);

void BM_DrawTreeWalk(benchmark::State& state) {
    std::vector<qm::DrawItem> items = tileItems();
    qm::DrawTree tree;
    qm::drawTreeCreate(tree);
    for (qm::DrawItem* item : pointersTo(items, true))
        qm::drawTreeInsert(tree, item);
    for (auto _ : state) {
        // The count restarts each iteration. DoNotOptimize keeps the compiler from dropping the
        // walks as unused.
        uint64_t drawn = 0;
        qm::drawTreeWalk(tree, true, countVisit, &drawn);
        qm::drawTreeWalk(tree, false, countVisit, &drawn);
        benchmark::DoNotOptimize(drawn);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    qm::drawTreeDestroy(tree);
}
BENCHMARK(BM_DrawTreeWalk);

// A scrolling view: items leave the tree and others come back, one pair per step.
void BM_DrawTreeRemoveInsert(benchmark::State& state) {
    std::vector<qm::DrawItem> items = tileItems();
    std::vector<qm::DrawItem*> order = pointersTo(items, true);
    qm::DrawTree tree;
    qm::drawTreeCreate(tree);
    for (qm::DrawItem* item : order)
        qm::drawTreeInsert(tree, item);
    size_t next = 0;
    for (auto _ : state) {
        qm::DrawItem* item = order[next];
        // The index wraps modulo the item count, so each item is removed and reinserted in turn,
        // one per step.
        next = (next + 1) % order.size();
        qm::drawTreeRemove(tree, item);
        qm::drawTreeInsert(tree, item);
    }
    state.SetItemsProcessed(state.iterations());
    qm::drawTreeDestroy(tree);
}
BENCHMARK(BM_DrawTreeRemoveInsert);

void BM_PoolAllocateRelease(benchmark::State& state) {
    qm::SlotPool pool;
    qm::poolCreate(pool, 64, 256);
    std::vector<void*> slots(kItems);
    for (auto _ : state) {
        // Each iteration takes the pool from no live slots up to 10,000 and back, so growth and
        // release are timed together.
        for (void*& slot : slots)
            slot = qm::poolAllocate(pool);
        for (void* slot : slots)
            qm::poolRelease(pool, slot);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    qm::poolDestroy(pool);
}
BENCHMARK(BM_PoolAllocateRelease);

// Steady churn in a full pool: release one slot somewhere, allocate one again.
void BM_PoolChurn(benchmark::State& state) {
    qm::SlotPool pool;
    qm::poolCreate(pool, 64, 256);
    std::vector<void*> slots(kItems);
    for (void*& slot : slots)
        slot = qm::poolAllocate(pool);
    std::mt19937 random(7);
    for (auto _ : state) {
        // The reference into slots lets the new slot replace the one just released, so the pool
        // stays at 10,000 live slots. Seed 7 repeats the same sequence of picks on every run.
        void*& slot = slots[random() % kItems];
        qm::poolRelease(pool, slot);
        slot = qm::poolAllocate(pool);
    }
    state.SetItemsProcessed(state.iterations());
    qm::poolDestroy(pool);
}
BENCHMARK(BM_PoolChurn);

} // namespace
