/*
 * Wraps malloc, realloc and free so that each call carries its caller's tag and line. It keeps a
 * running total of the usable sizes of live blocks. A zero size, a null release, an overflowing
 * count times size or a failed allocation becomes a fatal report naming the caller.
 */
#include "core/memory.h"

#include <cstdlib>
#include <new>

#include "platform/platform.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "4B19D07E2C85A3F";

std::size_t liveBytes = 0; // usable sizes of the tracked blocks that exist

[[noreturn]] void callerFault(SourceTag tag, unsigned line) {
    FATAL("Call from %s:%u", tag, line);
    __builtin_unreachable();
}

} // namespace

void* trackedAlloc(std::size_t size, SourceTag tag, unsigned line) {
    if (size == 0) callerFault(tag, line);
    void* block = std::malloc(size);
    if (!block) callerFault(tag, line);
    liveBytes += platform::allocationSize(block);
    return block;
}

void trackedFree(void* block, SourceTag tag, unsigned line) {
    if (!block) callerFault(tag, line);
    liveBytes -= platform::allocationSize(block);
    std::free(block);
}

void trackedResize(void** block, std::size_t count, std::size_t elementSize, SourceTag tag,
                   unsigned line) {
    std::size_t bytes = 0;
    // The product is checked before realloc, so a huge count cannot wrap into a small block.
    if (__builtin_mul_overflow(count, elementSize, &bytes)) callerFault(tag, line);
    if (bytes == 0) {
        trackedFree(*block, tag, line);
        *block = nullptr;
        return;
    }
    // The old usable size is read before realloc, since the block may move or change size; a null
    // block counts as 0.
    std::size_t before = *block ? platform::allocationSize(*block) : 0;
    void* resized = std::realloc(*block, bytes);
    if (!resized) callerFault(tag, line);
    liveBytes += platform::allocationSize(resized) - before;
    *block = resized;
}

std::size_t trackedLiveBytes() {
    return liveBytes;
}

void installNewHandler() {
    std::set_new_handler([] { FATAL("Call from %s:%u", "operator new", 0u); });
}

} // namespace qm
