/*
 * Implements the growable array block: a header followed by elements, sized by blockBytes with
 * overflow checks and grown by realloc. Append and gap insertion take the handle by double pointer
 * because growing may move the block and the caller's handle must follow it; erase never shrinks
 * the block.
 */
#include "core/array.h"

#include <cstdlib>
#include <cstring>

#include "core/memory.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "80B1D6E7BF77725";

// The size is elementSize times capacity plus the header; for example, 8 elements of 16 bytes give
// 128 plus sizeof(ArrayHeader). Any overflow along the way is fatal, so the size never wraps to a
// small block.
uint64_t blockBytes(uint64_t elementSize, uint64_t capacity) {
    uint64_t bytes = 0;
    if (__builtin_mul_overflow(elementSize, capacity, &bytes) ||
        __builtin_add_overflow(bytes, sizeof(ArrayHeader), &bytes))
        FATAL_BARE();
    return bytes;
}

// A failed reallocation is an internal fault of the caller's sizing, reported without
// message rather than through the tracked-memory report.
void resize(ArrayHeader** array, uint64_t capacity) {
    uint64_t bytes = blockBytes((*array)->elementSize, capacity);
    auto* grown = static_cast<ArrayHeader*>(std::realloc(*array, bytes));
    if (!grown) FATAL_BARE();
    grown->capacity = capacity;
    *array = grown;
}

uint64_t twice(uint64_t n) {
    uint64_t doubled = 0;
    if (__builtin_mul_overflow(n, 2, &doubled)) FATAL_BARE();
    return doubled;
}

char* elementAt(ArrayHeader* array, uint64_t index) {
    return static_cast<char*>(arrayElements(array)) + index * array->elementSize;
}

} // namespace

ArrayHeader* arrayCreate(uint64_t elementSize, uint64_t capacity) {
    if (elementSize == 0 || capacity == 0) FATAL_BARE();
    auto* array = static_cast<ArrayHeader*>(TRACKED_ALLOC(blockBytes(elementSize, capacity)));
    array->elementSize = elementSize;
    array->capacity = capacity;
    array->count = 0;
    return array;
}

void arrayDestroy(ArrayHeader* array) {
    TRACKED_FREE(array);
}

void* arrayAppendSlot(ArrayHeader** array, uint64_t elementSize) {
    // A null handle is created on the first append with kArrayInitialCapacity, and every later
    // call must pass the same element size.
    if (!*array) *array = arrayCreate(elementSize, kArrayInitialCapacity);
    ArrayHeader* a = *array;
    if (a->elementSize != elementSize) FATAL_BARE();
    // For example, the ninth append to a capacity-8 array first resizes it to 16, then takes slot
    // 8.
    if (a->count == a->capacity) resize(array, twice(a->capacity));
    a = *array;
    return elementAt(a, a->count++);
}

void arrayInsertGap(ArrayHeader** array, uint64_t position, uint64_t n) {
    if (!*array || position >= (*array)->count) FATAL_BARE();
    uint64_t needed = 0;
    if (__builtin_add_overflow((*array)->count, n, &needed)) FATAL_BARE();
    // For example, with count 5, n 3 and capacity 8, needed is 8, which reaches the capacity, so
    // the block grows to 16.
    if (needed >= (*array)->capacity) resize(array, twice(needed));
    ArrayHeader* a = *array;
    // Elements from position onward shift up by n; the n slots at position keep stale contents for
    // the caller to overwrite.
    std::memmove(elementAt(a, position + n), elementAt(a, position),
                 (a->count - position) * a->elementSize);
    a->count = needed;
}

void arrayErase(ArrayHeader* array, uint64_t first, uint64_t last) {
    // The range must be non-empty and lie within count; the elements after last slide down over
    // it.
    if (!array || first >= last || last > array->count || first >= array->count) FATAL_BARE();
    std::memmove(elementAt(array, first), elementAt(array, last),
                 (array->count - last) * array->elementSize);
    array->count -= last - first;
}

} // namespace qm
