/*
 * Keeps the header and its item pointers in one tracked block, so one free releases both. Creation
 * nulls every slot. Get and set compare the caller's tag with the array's before touching a slot.
 * Destroy hands each non-null item to nvarDestroy with the array's tag, then frees the block.
 */
#include "core/typed_array.h"

#include "core/memory.h"
#include "core/nvar.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "4A59D17B7BED180";

bool inRange(const TypedArray* array, int32_t index) {
    return index >= 0 && index < array->count;
}

} // namespace

TypedArray* typedArrayCreate(int32_t tag, int32_t count) {
    if (count < 0) FATAL_BARE();
    // The pointer slots sit right after the header in the same allocation. count is already known
    // to be non-negative, so the unsigned cast cannot wrap: a count of 3 asks for the header plus
    // three pointers.
    auto* array = static_cast<TypedArray*>(
        TRACKED_ALLOC(sizeof(TypedArray) + sizeof(void*) * static_cast<uint32_t>(count)));
    array->tag = tag;
    array->count = count;
    array->items = reinterpret_cast<void**>(array + 1);
    for (int32_t i = 0; i < count; ++i)
        array->items[i] = nullptr;
    return array;
}

void* typedArrayGet(const TypedArray* array, int32_t index, int32_t tag) {
    if (tag != array->tag) FATAL_BARE();
    return inRange(array, index) ? array->items[index] : nullptr;
}

void typedArraySet(TypedArray* array, int32_t index, void* value, int32_t tag) {
    if (tag != array->tag) FATAL_BARE();
    if (!inRange(array, index)) FATAL("Invalid index");
    array->items[index] = value;
}

void typedArrayDestroy(TypedArray* array) {
    for (int32_t i = 0; i < array->count; ++i) {
        if (array->items[i]) nvarDestroy(array->tag, array->items[i]);
    }
    TRACKED_FREE(array);
}

} // namespace qm
