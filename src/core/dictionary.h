#pragma once
// Dictionary: values of one NVar tag by name, in 30 buckets of insertion-ordered linkCons.
//
// A value's name is not stored beside it: it is read from the value through the tag's
// name accessor, so every value must carry its own name. The bucket is the name's hash
// (name_index.h) modulo 30. Iteration (dictNext) runs through buckets 0..29 and, inside a
// bucket, in insertion order; Arc2 numbering and therefore world update order follow it.
//
// A dictionary of tag NVar_TVAR stores TVar wrappers and so holds values of several tags;
// dictFindTyped and dictNext see through the wrapper to the wrapped value and its tag.
//
// Names are unique (dictAdd of a present name is fatal). All misuse is fatal.
#include <cstdint>

#include "core/typed_array.h"

namespace qm {

struct Dictionary {
    int32_t tag;         // NVar tag of every value
    TypedArray* buckets; // NVar_LINKCON, kNameBuckets slots, each null until first use
};

Dictionary* dictCreate(int32_t tag);
void dictAdd(Dictionary* dictionary, void* value, const char* name);
void dictAddOwnName(Dictionary* dictionary, void* value, int32_t tag);
// The first value called name; with next set, the value after it in its bucket instead.
void* dictFind(const Dictionary* dictionary, const char* name, bool next = false);
void* dictFindTyped(const Dictionary* dictionary, const char* name, int32_t tag);
// One step of iteration: *cursor null starts at the beginning. Returns null at the end
// (leaving *cursor and *tag alone); otherwise sets *cursor to the value's name and *tag
// to its tag.
void* dictNext(const Dictionary* dictionary, const char** cursor, int32_t* tag);
// keepValues: the values survive (for NVar_TVAR only their wrappers and names go).
void dictDestroy(Dictionary* dictionary, bool keepValues);

} // namespace qm
