/*
 * Hands out fixed-size slots from blocks whose header carries an occupancy bitmap, with the slots
 * laid out right after the header. Every block sits in two arrays: blocks, in creation order,
 * which poolAllocate walks newest first, and byAddress, kept sorted by address so that poolRelease
 * can binary-search for a slot's block. poolCreate must run before the other calls, and
 * poolDestroy frees all the blocks together.
 */
#include "core/slot_pool.h"

#include <cstdint>

#include "core/memory.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "DAA0E4F5C1C0E03";

unsigned char* slotsOf(PoolBlock* block) {
    // The slots begin right after the header. alignas(16) makes sizeof(PoolBlock) a multiple of
    // 16, so the first slot is 16-aligned.
    return reinterpret_cast<unsigned char*>(block + 1);
}

// How many blocks start below address.
uint64_t blocksBefore(const SlotPool& pool, uintptr_t address) {
    // This is a lower-bound binary search over the sorted byAddress and returns how many blocks
    // start strictly below address.
    uint64_t low = 0;
    uint64_t high = pool.byAddress.count();
    while (low < high) {
        uint64_t middle = low + (high - low) / 2;
        if (reinterpret_cast<uintptr_t>(pool.byAddress[middle]) < address)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

PoolBlock* addBlock(SlotPool& pool, uint32_t slotCount) {
    if (slotCount == 0 || slotCount > kPoolBlockSlots) FATAL_BARE();
    auto* block =
        static_cast<PoolBlock*>(TRACKED_ALLOC(sizeof(PoolBlock) + pool.slotSize * slotCount));
    block->slotSize = pool.slotSize;
    block->slotCount = slotCount;
    // Slots past the count are marked in use so the scan never hands them out.
    for (uint32_t word = 0; word < 4; ++word) {
        uint32_t first = word * 64;
        // With slotCount 100: word 0 stays clear, word 1 gets ~0 << 36 (bits 36..63, slots
        // 100..127), and words 2 and 3 are all ones.
        if (slotCount <= first) {
            block->used[word] = ~uint64_t{0};
        } else if (slotCount - first >= 64) {
            block->used[word] = 0;
        } else {
            block->used[word] = ~uint64_t{0} << (slotCount - first);
        }
    }
    arrayAppend(pool.blocks, block);
    // Inserting at this index keeps byAddress sorted.
    uint64_t at = blocksBefore(pool, reinterpret_cast<uintptr_t>(block));
    if (at == pool.byAddress.count()) {
        arrayAppend(pool.byAddress, block);
    } else {
        arrayInsertGap(pool.byAddress, at, 1);
        pool.byAddress[at] = block;
    }
    return block;
}

// The lowest free slot of the block, or null when it is full.
void* takeSlot(PoolBlock* block) {
    for (uint32_t word = 0; word < 4; ++word) {
        uint64_t bits = block->used[word];
        if (bits == ~uint64_t{0}) continue;
        // ~bits is nonzero here because full words were skipped, and __builtin_ctzll is undefined
        // for 0. Its result is the lowest free slot of the word.
        unsigned bit = static_cast<unsigned>(__builtin_ctzll(~bits));
        block->used[word] = bits | (uint64_t{1} << bit);
        return slotsOf(block) + (word * 64 + bit) * block->slotSize;
    }
    return nullptr;
}

} // namespace

void poolCreate(SlotPool& pool, uint64_t slotSize, uint32_t initialSlots) {
    // Bounded so that a block's byte size cannot wrap around.
    if (slotSize == 0 || slotSize > (UINT64_MAX - sizeof(PoolBlock)) / kPoolBlockSlots)
        FATAL_BARE();
    pool.slotSize = slotSize;
    pool.blocks = {};
    arrayCreate(pool.blocks);
    pool.byAddress = {};
    arrayCreate(pool.byAddress);
    if (initialSlots > 0) addBlock(pool, initialSlots);
}

void* poolAllocate(SlotPool& pool) {
    // The loop runs from count-1 down to 0 and does nothing when there are no blocks.
    for (uint64_t i = pool.blocks.count(); i-- > 0;) {
        if (void* slot = takeSlot(pool.blocks[i])) return slot;
    }
    // A new block of 256 slots always has a free slot, so this never returns null.
    return takeSlot(addBlock(pool, kPoolBlockSlots));
}

void poolRelease(SlotPool& pool, void* slot) {
    auto address = reinterpret_cast<uintptr_t>(slot);
    // The block holding the slot is the last one that starts at or below it.
    uint64_t above = blocksBefore(pool, address + 1);
    if (above == 0) FATAL_BARE();
    PoolBlock* block = pool.byAddress[above - 1];
    auto first = reinterpret_cast<uintptr_t>(slotsOf(block));
    // This rejects addresses inside a header and those past the block's counted slots.
    if (address < first || address >= first + block->slotCount * block->slotSize) FATAL_BARE();
    // An address inside a slot, not only at its start, releases that slot.
    uint64_t index = (address - first) / block->slotSize;
    block->used[index / 64] &= ~(uint64_t{1} << (index % 64));
}

void poolDestroy(SlotPool& pool) {
    for (PoolBlock* block : pool.blocks)
        TRACKED_FREE(block);
    arrayDestroy(pool.blocks);
    arrayDestroy(pool.byAddress);
    pool.slotSize = 0;
}

} // namespace qm
