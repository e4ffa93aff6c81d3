#pragma once
// Name hashing and the NameIndex, which maps names to small integers.
//
// The hash decides iteration order (the dictionaries and Arc2 walk their 30 buckets from
// 0 upwards), so it is fixed: start at 5381, then for every byte, taken as a signed char,
// hash = hash * 33 + byte with 32-bit wrap-around; the bucket is |hash| mod 30. Bytes of
// UTF-8 sequences are therefore negative. The empty name lands in bucket 11.
//
// A NameIndex does not copy names: it points at strings owned by the records it indexes,
// which must outlive their entries. Duplicates are kept; lookups return the first entry
// in insertion order whose value is not -1, so storing -1 marks an entry as absent.
#include <cstdint>

#include "core/array.h"

namespace qm {

constexpr int kNameBuckets = 30;
constexpr int32_t kNameAbsent = -1;

int32_t nameHash(const char* name);
int nameBucketOfHash(int32_t hash);
inline int nameBucket(const char* name) {
    return nameBucketOfHash(nameHash(name));
}

struct NameEntry {
    const char* name; // owned by the indexed record
    int32_t value;
};

struct NameIndex {
    Array<NameEntry> buckets[kNameBuckets]; // each absent until its first entry
};

void nameIndexAdd(NameIndex& index, const char* name, int32_t value);
// kNameAbsent when no live entry has this name.
int32_t nameIndexFind(const NameIndex& index, const char* name);
void nameIndexDestroy(NameIndex& index);

} // namespace qm
