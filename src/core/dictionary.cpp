/*
 * Implements Dictionary as a typed array of kNameBuckets linkCon lists, each created on the first
 * add to its bucket. Lookups hash the name with nameBucket, then walk one list comparing the name
 * read from each value through nvarName, so names are never stored separately. Iteration keeps no
 * state of its own: the cursor is the last returned name, and each step finds that name again and
 * moves to its successor or to the next non-empty bucket. For NVar_TVAR dictionaries, the wrapped
 * tag and value are handed out in place of the wrapper.
 */
#include "core/dictionary.h"

#include <cstring>

#include "core/link_con.h"
#include "core/memory.h"
#include "core/name_index.h"
#include "core/nvar.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "B3B7FE65638BA56";

linkCon* bucketAt(const Dictionary* dictionary, int bucket) {
    return static_cast<linkCon*>(typedArrayGet(dictionary->buckets, bucket, NVar_LINKCON));
}

// The node of the first value called name, or null.
LinkConNode* findNode(const Dictionary* dictionary, const char* name) {
    linkCon* bucket = bucketAt(dictionary, nameBucket(name));
    if (!bucket) return nullptr;
    for (LinkConNode* node = bucket->head; node; node = node->next) {
        if (std::strcmp(nvarName(dictionary->tag, node->item), name) == 0) return node;
    }
    return nullptr;
}

LinkConNode* firstNodeFrom(const Dictionary* dictionary, int bucket) {
    for (; bucket < kNameBuckets; ++bucket) {
        linkCon* list = bucketAt(dictionary, bucket);
        if (list && list->head) return list->head;
    }
    return nullptr;
}

} // namespace

Dictionary* dictCreate(int32_t tag) {
    auto* dictionary = static_cast<Dictionary*>(TRACKED_ALLOC(sizeof(Dictionary)));
    dictionary->tag = tag;
    dictionary->buckets = typedArrayCreate(NVar_LINKCON, kNameBuckets);
    return dictionary;
}

void dictAdd(Dictionary* dictionary, void* value, const char* name) {
    // The duplicate check runs before any bucket list is created, so a refused add allocates
    // nothing.
    if (findNode(dictionary, name)) FATAL("An item with given name already exists in dictionary");
    int bucket = nameBucket(name);
    linkCon* list = bucketAt(dictionary, bucket);
    if (!list) {
        list = linkConCreate(dictionary->tag);
        typedArraySet(dictionary->buckets, bucket, list, NVar_LINKCON);
    }
    linkConAppend(list, value, dictionary->tag);
}

void dictAddOwnName(Dictionary* dictionary, void* value, int32_t tag) {
    // The name comes from the value itself, so the value's tag must match the dictionary's; a TVar
    // dictionary gets its own message because its values are wrappers.
    if (tag != dictionary->tag) {
        if (dictionary->tag == NVar_TVAR)
            FATAL("This function is not allowed to be used with dictionaries typed NVar_TVAR");
        FATAL_BARE();
    }
    dictAdd(dictionary, value, nvarName(tag, value));
}

void* dictFind(const Dictionary* dictionary, const char* name, bool next) {
    LinkConNode* node = findNode(dictionary, name);
    // The value after the first match may carry another name, since one bucket holds every name
    // sharing that hash.
    if (node && next) node = node->next;
    return node ? node->item : nullptr;
}

void* dictFindTyped(const Dictionary* dictionary, const char* name, int32_t tag) {
    // In a single-tag dictionary the requested tag is checked against the dictionary's; under
    // NVar_TVAR it is checked against the found wrapper's, and the wrapped value is returned.
    if (dictionary->tag != NVar_TVAR) {
        if (tag != dictionary->tag) FATAL_BARE();
        return dictFind(dictionary, name);
    }
    auto* tvar = static_cast<TVar*>(dictFind(dictionary, name));
    if (!tvar) return nullptr;
    if (tvar->tag != tag) FATAL_BARE();
    return tvar->value;
}

void* dictNext(const Dictionary* dictionary, const char** cursor, int32_t* tag) {
    LinkConNode* node = nullptr;
    if (!*cursor) {
        node = firstNodeFrom(dictionary, 0);
    } else {
        // The cursor name is searched for again on each step. If it no longer names anything, or
        // was last in its bucket, the search resumes at the next bucket and skips empty ones; for
        // example, after bucket 4 it continues at 5.
        LinkConNode* at = findNode(dictionary, *cursor);
        node = at ? at->next : nullptr;
        if (!node) node = firstNodeFrom(dictionary, nameBucket(*cursor) + 1);
    }
    if (!node) return nullptr;
    *cursor = nvarName(dictionary->tag, node->item);
    if (dictionary->tag == NVar_TVAR) {
        auto* tvar = static_cast<TVar*>(node->item);
        *tag = tvar->tag;
        return tvar->value;
    }
    *tag = dictionary->tag;
    return node->item;
}

void dictDestroy(Dictionary* dictionary, bool keepValues) {
    if (keepValues) {
        for (int bucket = 0; bucket < kNameBuckets; ++bucket) {
            linkCon* list = bucketAt(dictionary, bucket);
            if (!list) continue;
            // Only the TVar wrappers and their names are freed here; the values they wrap survive.
            if (dictionary->tag == NVar_TVAR) {
                for (LinkConNode* node = list->head; node; node = node->next) {
                    auto* tvar = static_cast<TVar*>(node->item);
                    TRACKED_FREE(tvar->name);
                    TRACKED_FREE(tvar);
                }
            }
            // Each list goes keeping its items, and its slot is cleared so that destroying the
            // bucket array afterwards touches no value.
            linkConDestroy(list, true);
            typedArraySet(dictionary->buckets, bucket, nullptr, NVar_LINKCON);
        }
    }
    // Kept buckets are already gone; the others take their values with them.
    typedArrayDestroy(dictionary->buckets);
    TRACKED_FREE(dictionary);
}

} // namespace qm
