#pragma once
// Slot pools: fixed-size records whose addresses never change while the pool exists.
//
// Records that Lua handles and other records point at are taken from a pool instead of
// the heap. A pool is a list of blocks; each block holds up to 256 slots and a 256-bit
// occupancy map (bit set = slot in use, or beyond the block's slot count so never handed
// out). Blocks are only freed by poolDestroy, so a released slot stays addressable memory.
//
// Allocation order is observable (it decides which addresses records get, and tests pin
// it): the newest block with a free slot wins, and inside a block the lowest free slot.
// When every block is full a new block of 256 slots is appended.
//
// Slots are aligned to 16 bytes as long as the slot size is a multiple of the record's
// alignment (sizeof(T) always is). Allocated memory is not cleared.
#include <cstdint>

#include "core/array.h"

namespace qm {

constexpr uint32_t kPoolBlockSlots = 256;

struct alignas(16) PoolBlock {
    uint64_t slotSize;  // bytes per slot, the pool's
    uint32_t slotCount; // 1..kPoolBlockSlots
    uint64_t used[4];   // occupancy map, slot i is bit i % 64 of word i / 64
};

struct SlotPool {
    uint64_t slotSize = 0;       // bytes per slot
    Array<PoolBlock*> blocks;    // oldest first
    Array<PoolBlock*> byAddress; // the same blocks by address, so a release finds its block
                                 // in a few steps however many blocks a big map made
};

// initialSlots 1..256 creates one block of that many slots (the engine's pools use 256,
// the draw tree's node pool 128); 0 creates none until the first allocation.
void poolCreate(SlotPool& pool, uint64_t slotSize, uint32_t initialSlots);
void* poolAllocate(SlotPool& pool);
// Releasing an address that lies in no block is fatal.
void poolRelease(SlotPool& pool, void* slot);
void poolDestroy(SlotPool& pool);

} // namespace qm
