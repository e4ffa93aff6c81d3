#pragma once
// Growable arrays: one heap block holding a header (element size, capacity, count) followed
// by the elements. Stacks, queues and lists throughout the engine use this layout.
//
// Growth rules (callers and tests rely on them):
//  - a new array has capacity kArrayInitialCapacity unless asked otherwise;
//  - an append that finds count == capacity first doubles the capacity;
//  - arrayInsertGap grows to twice (count + n) when count + n reaches the capacity.
// Growing may move the block, so element addresses are stable only until the next append
// or gap. Elements are moved with memmove: only trivially copyable types may be stored.
//
// Array<T> is a plain handle (a null block means "absent", so a zeroed record holds an
// absent array); it owns its block only through the explicit arrayDestroy.
#include <cstdint>
#include <new>
#include <type_traits>

namespace qm {

constexpr uint64_t kArrayInitialCapacity = 8;

struct alignas(16) ArrayHeader {
    uint64_t elementSize; // bytes per element
    uint64_t capacity;    // elements the block has room for
    uint64_t count;       // elements in use
};

inline void* arrayElements(ArrayHeader* array) {
    return array + 1;
}

ArrayHeader* arrayCreate(uint64_t elementSize, uint64_t capacity);
void arrayDestroy(ArrayHeader* array);
// Makes room for one element at the end (creating the array with the initial capacity
// when *array is null) and returns its uninitialised slot.
void* arrayAppendSlot(ArrayHeader** array, uint64_t elementSize);
// Opens a gap of n elements at position, which must be below the count.
void arrayInsertGap(ArrayHeader** array, uint64_t position, uint64_t n);
// Removes [first, last): first < last <= count is required.
void arrayErase(ArrayHeader* array, uint64_t first, uint64_t last);

template <class T> struct Array {
    static_assert(std::is_trivially_copyable_v<T>, "elements are moved with memmove");

    ArrayHeader* block = nullptr; // null until the first append

    bool exists() const { return block != nullptr; }
    uint64_t count() const { return block ? block->count : 0; }
    uint64_t capacity() const { return block ? block->capacity : 0; }
    T* begin() const { return block ? static_cast<T*>(arrayElements(block)) : nullptr; }
    T* end() const { return begin() + count(); }
    T& operator[](uint64_t index) const { return begin()[index]; }
    T& back() const { return begin()[count() - 1]; }
};

template <class T> void arrayCreate(Array<T>& array, uint64_t capacity = kArrayInitialCapacity) {
    array.block = arrayCreate(sizeof(T), capacity);
}

template <class T> void arrayDestroy(Array<T>& array) {
    if (array.block) arrayDestroy(array.block);
    array.block = nullptr;
}

template <class T> T& arrayAppend(Array<T>& array, const T& value) {
    return *new (arrayAppendSlot(&array.block, sizeof(T))) T(value);
}

template <class T> void arrayInsertGap(Array<T>& array, uint64_t position, uint64_t n) {
    arrayInsertGap(&array.block, position, n);
}

template <class T> void arrayErase(Array<T>& array, uint64_t first, uint64_t last) {
    arrayErase(array.block, first, last);
}

} // namespace qm
