#pragma once
// Tracked memory: the C allocator with the caller's location attached.
//
// A failed allocation, a zero-size request or the release of a null pointer is never
// tolerated: it is the fatal report "Call from %s:%d" naming the caller, raised from this
// unit's own tag. Nothing is stored beside a block. Use the macros so the caller's tag and
// line are passed automatically.
#include <cstddef>

#include "core/error.h"

namespace qm {

void* trackedAlloc(std::size_t size, SourceTag tag, unsigned line);
void trackedFree(void* block, SourceTag tag, unsigned line);
// Resizes *block to count * elementSize bytes; a product of 0 releases it and stores null.
void trackedResize(void** block, std::size_t count, std::size_t elementSize, SourceTag tag,
                   unsigned line);

// Bytes held by tracked blocks right now (their usable sizes), for leak figures.
std::size_t trackedLiveBytes();

// Routes an allocation failure of operator new through the fatal report.
void installNewHandler();

} // namespace qm

#define TRACKED_ALLOC(size) ::qm::trackedAlloc((size), kSourceTag, __LINE__)
#define TRACKED_FREE(block) ::qm::trackedFree((block), kSourceTag, __LINE__)
#define TRACKED_RESIZE(blockPtr, count, size)                                                      \
    ::qm::trackedResize(reinterpret_cast<void**>(blockPtr), (count), (size), kSourceTag, __LINE__)
