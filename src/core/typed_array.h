#pragma once
// TypedArray: a fixed number of item pointers of one NVar tag (null = empty slot).
//
// The count is fixed at creation. Reading outside [0, count) gives null; writing there is
// fatal ("Invalid index"). A tag other than the array's is fatal without message: the
// array only ever holds values it knows how to destroy. Destroying the array destroys
// every item still in it.
#include <cstdint>

namespace qm {

struct TypedArray {
    int32_t tag;   // NVar tag of every item
    int32_t count; // slots, fixed at creation
    void** items;  // count pointers, in the same block as the header
};

TypedArray* typedArrayCreate(int32_t tag, int32_t count);
void* typedArrayGet(const TypedArray* array, int32_t index, int32_t tag);
void typedArraySet(TypedArray* array, int32_t index, void* value, int32_t tag);
void typedArrayDestroy(TypedArray* array);

} // namespace qm
