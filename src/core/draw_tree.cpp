#include "core/draw_tree.h"

#include <new>

#include "core/memory.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "DC4748E718B8E75";

constexpr int kKeyLevels = 4;

template <class T> int ascending(T a, T b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

int compareTexture(const DrawTextureKey& a, const DrawTextureKey& b) {
    if (int c = ascending(a.store, b.store)) return c;
    if (int c = ascending(a.frame, b.frame)) return c;
    return ascending(a.transform, b.transform);
}

// Negative when a is drawn before b on this level.
int compareAt(const DrawItem* a, const DrawItem* b, int level) {
    switch (level) {
    case 0:
        return ascending(b->z, a->z); // higher z first
    case 1:
        return ascending(a->y, b->y);
    case 2:
        return ascending(a->x, b->x);
    default:
        return compareTexture(*a->texture, *b->texture);
    }
}

bool sameKey(const DrawItem* a, const DrawItem* b) {
    for (int level = 0; level < kKeyLevels; ++level) {
        if (compareAt(a, b, level) != 0) return false;
    }
    return true;
}

struct Search {
    DrawNode* node;   // the node holding the item's key, or null
    DrawNode* parent; // where a new node would hang
    DrawNode** link;  // and in which of its child links
};

// A node is matched on its item's whole key, not only on the level it splits on: removal
// moves items from deep in an equal chain up to the chain's head, and they must still be
// found (and share their node with later items of the same key) there.
Search search(DrawTree& tree, const DrawItem* item) {
    Search s{nullptr, nullptr, &tree.root};
    int level = 0;
    while (DrawNode* node = *s.link) {
        if (sameKey(item, node->item)) {
            s.node = node;
            return s;
        }
        int order = compareAt(item, node->item, level);
        s.parent = node;
        if (order < 0) {
            s.link = &node->before;
        } else if (order > 0) {
            s.link = &node->after;
        } else {
            // Equal on the last level means equal keys, which matched above.
            if (++level == kKeyLevels) FATAL_BARE();
            s.link = &node->equal;
        }
    }
    return s;
}

DrawNode** linkTo(DrawTree& tree, DrawNode* node) {
    DrawNode* parent = node->parent;
    if (!parent) return &tree.root;
    if (parent->before == node) return &parent->before;
    if (parent->equal == node) return &parent->equal;
    return &parent->after;
}

// Puts child (possibly null) where node hangs.
void replaceNode(DrawTree& tree, DrawNode* node, DrawNode* child) {
    *linkTo(tree, node) = child;
    if (child) child->parent = node->parent;
}

void adoptEqual(DrawNode* node, DrawNode* equal) {
    node->equal = equal;
    if (equal) equal->parent = node;
}

// An item moves together with its overflow list.
void takeItem(DrawNode* to, DrawNode* from) {
    to->item = from->item;
    to->overflow = from->overflow;
    from->overflow = {};
}

void releaseNode(DrawTree& tree, DrawNode* node) {
    // A node that goes away must not be resumed from.
    if (tree.resume == node) tree.resume = nullptr;
    poolRelease(tree.nodes, node);
}

DrawNode* firstOf(DrawNode* node) {
    while (node->before)
        node = node->before;
    return node;
}

// holder takes the first item of holder's after subtree; that item's node goes away.
void pullSuccessor(DrawTree& tree, DrawNode* holder) {
    DrawNode* successor = firstOf(holder->after);
    takeItem(holder, successor);
    adoptEqual(holder, successor->equal);
    replaceNode(tree, successor, successor->after);
    releaseNode(tree, successor);
}

// Removes node, whose own item is going and whose overflow list is empty.
void removeNode(DrawTree& tree, DrawNode* node) {
    arrayDestroy(node->overflow);
    if (node->equal) {
        DrawNode* last = node->equal;
        while (last->equal)
            last = last->equal;
        takeItem(node, last);
        if (last->before && last->after) {
            pullSuccessor(tree, last);
        } else {
            adoptEqual(last->parent, last->before ? last->before : last->after);
            releaseNode(tree, last);
        }
    } else if (node->before && node->after) {
        pullSuccessor(tree, node);
    } else {
        replaceNode(tree, node, node->before ? node->before : node->after);
        releaseNode(tree, node);
    }
}

bool finished(const DrawNode* node, int32_t mark) {
    return !node || node->stamp == mark;
}

void visitItem(const DrawTree& tree, const DrawNode* node, DrawVisit visit, void* context) {
    if (!node->item->visible) return;
    if (tree.areaDrawable && !tree.areaDrawable()) return;
    uint64_t multiplicity = node->overflow.exists() ? node->overflow.count() + 1 : 0;
    visit(node->item, multiplicity, context);
}

} // namespace

void drawTreeCreate(DrawTree& tree) {
    tree.root = nullptr;
    tree.visitCounter = 0;
    tree.resume = nullptr;
    tree.areaDrawable = nullptr;
    poolCreate(tree.nodes, sizeof(DrawNode), kDrawTreeFirstBlockSlots);
}

void drawTreeDestroy(DrawTree& tree) {
    // Take the tree apart leaves first, detaching each child as it is entered, so no
    // stack is needed; the nodes themselves go with the pool.
    DrawNode* node = tree.root;
    while (node) {
        DrawNode** children[] = {&node->before, &node->equal, &node->after};
        DrawNode* next = nullptr;
        for (DrawNode** child : children) {
            if (!*child) continue;
            next = *child;
            *child = nullptr;
            break;
        }
        if (next) {
            node = next;
            continue;
        }
        arrayDestroy(node->overflow);
        node = node->parent;
    }
    poolDestroy(tree.nodes);
    tree.root = nullptr;
    tree.resume = nullptr;
}

void drawTreeInsert(DrawTree& tree, DrawItem* item) {
    Search s = search(tree, item);
    if (DrawNode* node = s.node) {
        if (node->item == item) return;
        for (DrawItem* waiting : node->overflow) {
            if (waiting == item) return;
        }
        arrayAppend(node->overflow, item);
        return;
    }
    auto* node = new (poolAllocate(tree.nodes)) DrawNode{};
    node->item = item;
    node->stamp = tree.visitCounter;
    node->parent = s.parent;
    *s.link = node;
}

void drawTreeRemove(DrawTree& tree, DrawItem* item) {
    DrawNode* node = search(tree, item).node;
    if (!node) FATAL_BARE();
    if (node->item != item) {
        uint64_t i = 0;
        while (i < node->overflow.count() && node->overflow[i] != item)
            ++i;
        if (i == node->overflow.count()) FATAL_BARE();
        arrayErase(node->overflow, i, i + 1);
        return;
    }
    if (node->overflow.count() > 0) {
        node->item = node->overflow.back();
        arrayErase(node->overflow, node->overflow.count() - 1, node->overflow.count());
        return;
    }
    removeNode(tree, node);
}

void drawTreeWalk(DrawTree& tree, bool firstHalf, DrawVisit visit, void* context) {
    DrawNode* node = tree.root;
    if (firstHalf) {
        tree.visitCounter = static_cast<int32_t>(static_cast<uint32_t>(tree.visitCounter) + 1u);
        tree.resume = nullptr;
    } else {
        node = tree.resume;
    }
    const int32_t mark = tree.visitCounter;
    // Whether the current node's own item is behind us: true only when we climbed back
    // from its equal or after child.
    bool itemDone = false;
    while (node) {
        if (!itemDone) {
            if (!finished(node->before, mark)) {
                node = node->before;
                continue;
            }
            if (firstHalf && node->item->z < 0) {
                tree.resume = node;
                return;
            }
            visitItem(tree, node, visit, context);
        }
        DrawNode* next = !finished(node->equal, mark)   ? node->equal
                         : !finished(node->after, mark) ? node->after
                                                        : nullptr;
        if (next) {
            node = next;
            itemDone = false;
            continue;
        }
        node->stamp = mark;
        DrawNode* parent = node->parent;
        itemDone = parent && parent->before != node;
        node = parent;
    }
    if (!firstHalf) tree.resume = nullptr;
}

} // namespace qm
