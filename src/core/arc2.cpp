/*
 * Implements Arc2 on a Dictionary of Arc2Entry records plus, once locked, a typed array indexed by
 * entry number. Adding and locking require the unlocked state, and index lookups require the lock;
 * the two require helpers check this. Every lookup passes through checked, which is fatal when a
 * found entry's tag differs from the one the caller asked for, so a name or index never yields a
 * value of the wrong type.
 */
#include "core/arc2.h"

#include <cstring>

#include "core/memory.h"
#include "core/nvar.h"
#include "core/scan.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "A658B37782BA7D4";

void requireUnlocked(const Arc2* arc2) {
    if (arc2->lock) FATAL("Expected Arc2 to be unlocked");
}

void requireLocked(const Arc2* arc2) {
    if (!arc2->lock) FATAL("Expected Arc2 to be locked");
}

// A null entry passes through unchanged, so absence is left for the caller to report rather than
// treated as a tag mismatch.
const Arc2Entry* checked(const Arc2Entry* entry, int32_t tag) {
    if (entry && entry->tag != tag) FATAL_BARE();
    return entry;
}

const Arc2Entry* entryAt(const Arc2* arc2, int32_t index, int32_t tag) {
    requireLocked(arc2);
    return checked(static_cast<Arc2Entry*>(typedArrayGet(arc2->lock, index, NVar_ARC2ITEM)), tag);
}

const Arc2Entry* entryNamed(const Arc2* arc2, const char* name, int32_t tag) {
    return checked(static_cast<Arc2Entry*>(dictFind(arc2->entries, name)), tag);
}

} // namespace

Arc2* arc2Create() {
    auto* arc2 = static_cast<Arc2*>(TRACKED_ALLOC(sizeof(Arc2)));
    *arc2 = {0, dictCreate(NVar_ARC2ITEM), nullptr};
    return arc2;
}

void arc2Add(Arc2* arc2, const char* name, void* value, int32_t tag) {
    requireUnlocked(arc2);
    // Duplicates are refused before anything is allocated; an empty name is never
    // present, so it still reaches the copy, which refuses it.
    if (name && dictFind(arc2->entries, name))
        FATAL("An item with given name already exists in dictionary");
    char* copy = copyRange(name, 0, name ? std::strlen(name) : 0);
    auto* entry = static_cast<Arc2Entry*>(TRACKED_ALLOC(sizeof(Arc2Entry)));
    *entry = {kArc2NoIndex, copy, value, tag};
    dictAdd(arc2->entries, entry, copy);
    ++arc2->count;
}

void arc2Lock(Arc2* arc2) {
    requireUnlocked(arc2);
    // Both bounds are checked before the lock array is sized, so typedArrayCreate is never asked
    // for zero slots or more than kArc2MaxItems.
    if (arc2->count == 0) FATAL("Tried to lock empty arc2");
    if (arc2->count > kArc2MaxItems) FATAL("Invalid size");
    arc2->lock = typedArrayCreate(NVar_ARC2ITEM, arc2->count);
    int32_t seen = 0;
    const char* cursor = nullptr;
    int32_t tag = 0;
    while (auto* entry = static_cast<Arc2Entry*>(dictNext(arc2->entries, &cursor, &tag))) {
        // Slots are written only while seen is below count, so an iteration that yields extra
        // entries cannot write past the array; the mismatch is then reported after the loop.
        if (seen < arc2->count) {
            // Each entry keeps its own slot number for arc2IndexOf; for example, three entries get
            // 0, 1 and 2 in dictNext order.
            entry->index = seen;
            typedArraySet(arc2->lock, seen, entry, NVar_ARC2ITEM);
        }
        ++seen;
    }
    if (seen != arc2->count) FATAL("Items seen during iteration did not match expected item count");
}

void* arc2Get(const Arc2* arc2, const char* name, int32_t tag) {
    const Arc2Entry* entry = entryNamed(arc2, name, tag);
    return entry ? entry->value : nullptr;
}

void* arc2At(const Arc2* arc2, int32_t index, int32_t tag) {
    const Arc2Entry* entry = entryAt(arc2, index, tag);
    return entry ? entry->value : nullptr;
}

const char* arc2NameAt(const Arc2* arc2, int32_t index, int32_t tag) {
    const Arc2Entry* entry = entryAt(arc2, index, tag);
    // Unlike arc2At, a missing entry is fatal here because there is no name to return.
    if (!entry) FATAL_BARE();
    return entry->name;
}

int32_t arc2IndexOf(const Arc2* arc2, const char* name, int32_t tag) {
    // Lookup by name would work unlocked, but before locking every index is still kArc2NoIndex, so
    // the lock is required.
    requireLocked(arc2);
    const Arc2Entry* entry = entryNamed(arc2, name, tag);
    return entry ? entry->index : kArc2NoIndex;
}

void arc2Destroy(Arc2* arc2) {
    requireLocked(arc2);
    // The lock array holds every entry; it destroys them with their values.
    dictDestroy(arc2->entries, true);
    typedArrayDestroy(arc2->lock);
    TRACKED_FREE(arc2);
}

} // namespace qm
