#pragma once
// linkCon: a doubly linked list of items of one NVar tag, in insertion order.
//
// The container owns its nodes; it owns its items only in that linkConDestroy destroys
// them by the container's tag unless asked to keep them. Every operation that names a
// tag must name the container's own (fatal without message otherwise).
#include <cstdint>

namespace qm {

struct LinkConNode {
    void* item;
    LinkConNode* next;     // towards the tail
    LinkConNode* previous; // towards the head
};

struct linkCon {
    int32_t tag;       // NVar tag of every item
    LinkConNode* head; // oldest item; null when empty
    LinkConNode* tail; // newest item
};

linkCon* linkConCreate(int32_t tag);
void linkConAppend(linkCon* container, void* item, int32_t tag);
// Unlinks the node holding this very item; fatal "Failed to find content in linkCon" when
// there is none. The item itself is left alone.
void linkConRemove(linkCon* container, void* item, int32_t tag);
// The item n places after the head (0 is the head), or null.
void* linkConNth(const linkCon* container, int32_t tag, int64_t n);
void linkConDestroy(linkCon* container, bool keepItems);

} // namespace qm
