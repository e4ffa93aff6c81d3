/*
 * Computes the fixed name hash and its bucket. Each bucket's array keeps entries in insertion
 * order, so a lookup scans only one bucket and returns the first matching entry whose value is not
 * the absent marker.
 */
#include "core/name_index.h"

#include <cstring>

namespace qm {

int32_t nameHash(const char* name) {
    // Unsigned arithmetic gives the wrap-around; the conversion back is modular.
    uint32_t hash = 5381;
    for (const char* p = name; *p; ++p) {
        hash =
            hash * 33u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
    }
    return static_cast<int32_t>(hash);
}

int nameBucketOfHash(int32_t hash) {
    // |INT32_MIN| needs 64 bits.
    int64_t magnitude = hash < 0 ? -static_cast<int64_t>(hash) : hash;
    return static_cast<int>(magnitude % kNameBuckets);
}

void nameIndexAdd(NameIndex& index, const char* name, int32_t value) {
    // The name pointer is stored as given, so the caller's string must outlive the entry.
    arrayAppend(index.buckets[nameBucket(name)], NameEntry{name, value});
}

int32_t nameIndexFind(const NameIndex& index, const char* name) {
    for (const NameEntry& entry : index.buckets[nameBucket(name)]) {
        if (entry.value != kNameAbsent && std::strcmp(entry.name, name) == 0) return entry.value;
    }
    return kNameAbsent;
}

void nameIndexDestroy(NameIndex& index) {
    for (Array<NameEntry>& bucket : index.buckets)
        arrayDestroy(bucket);
}

} // namespace qm
