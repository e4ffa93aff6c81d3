/*
 * Keeps a doubly linked list of items under one tag in tracked memory. Append links a new node at
 * the tail. Remove searches from the head for the node holding that exact pointer and joins its
 * neighbours, updating head or tail at the ends. Destroy frees every node and passes each item to
 * nvarDestroy unless told to keep them.
 */
#include "core/link_con.h"

#include "core/memory.h"
#include "core/nvar.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "5DE87CA7427827E";

void checkTag(const linkCon* container, int32_t tag) {
    if (tag != container->tag) FATAL_BARE();
}

} // namespace

linkCon* linkConCreate(int32_t tag) {
    auto* container = static_cast<linkCon*>(TRACKED_ALLOC(sizeof(linkCon)));
    *container = {tag, nullptr, nullptr};
    return container;
}

void linkConAppend(linkCon* container, void* item, int32_t tag) {
    checkTag(container, tag);
    auto* node = static_cast<LinkConNode*>(TRACKED_ALLOC(sizeof(LinkConNode)));
    *node = {item, nullptr, container->tail};
    if (container->tail) {
        container->tail->next = node;
    } else {
        container->head = node;
    }
    container->tail = node;
}

void linkConRemove(linkCon* container, void* item, int32_t tag) {
    checkTag(container, tag);
    LinkConNode* node = container->head;
    while (node && node->item != item)
        node = node->next;
    // The match is by pointer, so if one item was appended twice, only the node nearest the head
    // is unlinked.
    if (!node) FATAL("Failed to find content in linkCon");
    (node->previous ? node->previous->next : container->head) = node->next;
    (node->next ? node->next->previous : container->tail) = node->previous;
    TRACKED_FREE(node);
}

void* linkConNth(const linkCon* container, int32_t tag, int64_t n) {
    checkTag(container, tag);
    // A negative n gives null, and an n past the tail runs off the end and also gives null.
    if (n < 0) return nullptr;
    LinkConNode* node = container->head;
    for (; node && n > 0; --n)
        node = node->next;
    return node ? node->item : nullptr;
}

// No tag is checked here; items are destroyed under the container's own tag.
void linkConDestroy(linkCon* container, bool keepItems) {
    LinkConNode* node = container->head;
    while (node) {
        LinkConNode* next = node->next;
        if (!keepItems) nvarDestroy(container->tag, node->item);
        TRACKED_FREE(node);
        node = next;
    }
    TRACKED_FREE(container);
}

} // namespace qm
