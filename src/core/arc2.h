#pragma once
// Arc2: a dictionary that is filled while unlocked, then locked once, after which its
// entries are also reachable by index.
//
// Locking numbers the entries 0, 1, 2, ... in dictNext order (bucket of the name's hash,
// then insertion order inside a bucket), not in the order they were added. The engine
// updates and draws world content by walking these indices, so that order is observable.
// Indices stay stable while the Arc2 stays locked; entries are never removed.
//
// Lifetime: arc2Create, arc2Add while unlocked, arc2Lock, lookups, arc2Destroy (which
// requires the lock). Each entry owns a copy of its name and its value; destroying the
// Arc2 destroys every value by its entry's tag. At most kArc2MaxItems entries can be
// locked. All misuse is fatal.
#include <cstdint>

#include "core/dictionary.h"
#include "core/typed_array.h"

namespace qm {

constexpr int32_t kArc2MaxItems = 1024;
constexpr int32_t kArc2NoIndex = INT32_MIN; // index before locking; arc2IndexOf's "absent"

struct Arc2Entry {
    int32_t index; // kArc2NoIndex until locked
    char* name;    // owned copy
    void* value;   // owned, destroyed by tag
    int32_t tag;   // NVar tag of the value
};

struct Arc2 {
    int32_t count;       // entries added
    Dictionary* entries; // NVar_ARC2ITEM, by name
    TypedArray* lock;    // null while unlocked; slot i holds the entry with index i
};

Arc2* arc2Create();
void arc2Add(Arc2* arc2, const char* name, void* value, int32_t tag);
void arc2Lock(Arc2* arc2);
// Null when absent; works locked or unlocked.
void* arc2Get(const Arc2* arc2, const char* name, int32_t tag);
// The lookups below require the lock.
void* arc2At(const Arc2* arc2, int32_t index, int32_t tag);           // null out of range
const char* arc2NameAt(const Arc2* arc2, int32_t index, int32_t tag); // fatal out of range
int32_t arc2IndexOf(const Arc2* arc2, const char* name, int32_t tag); // kArc2NoIndex if absent
void arc2Destroy(Arc2* arc2);

} // namespace qm
