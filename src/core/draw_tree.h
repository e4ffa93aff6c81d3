#pragma once
// DrawTree: drawable items kept in drawing order, so drawing never sorts.
//
// A ternary search tree over a four-level key: z (drawn from high to low), then y, then x
// (low to high), then the three leading fields of the item's texture record taken
// together (low to high). Every node splits on one level using its own item's component:
// the before child holds items that come earlier on that level, the after child later
// ones (both split on the same level), the equal child equal ones (splitting on the next
// level). Items with identical keys share one node: the first is the node's item, the
// others wait in its overflow list. The tree is not balanced; the walk order is exactly
// what the insertion and removal rules produce, and the canvases' drawing order depends
// on it (including that the first item inserted with a given z is drawn before the
// other items of that z).
//
// Walking: the first half starts a new pass (the visit counter grows) and stops at the
// first node whose item has a negative z, remembering it; the second half resumes there.
// Callers draw other content in between, so negative z ends up on top. A node is finished
// for the current pass when its stamp equals the visit counter; nodes inserted after a
// pass started carry its stamp and are skipped by it.
//
// Lifetime: items are not owned. An item's key must not change while it is in the tree
// (remove it, change it, insert it again). Nodes come from the tree's own slot pool.
#include <cstdint>

#include "core/array.h"
#include "core/slot_pool.h"

namespace qm {

// The leading fields of the record an item's texture reference points at (its current
// frame): the texture's identity and frame.
struct DrawTextureKey {
    uint64_t store;     // image store identity
    int32_t frame;      // frame index
    uint32_t transform; // flip and turn bits
};

struct DrawItem {
    const DrawTextureKey* texture; // the current frame; its leading fields are key level 3
    int32_t x;                     // world pixels, key level 2
    int32_t y;                     // world pixels, key level 1
    int32_t z;                     // depth, key level 0 (higher is drawn first)
    double parallax;               // parallax factor
    uint8_t visible;               // invisible items keep their place but are not visited
};

struct DrawNode {
    DrawNode* parent;          // null for the root
    DrawNode* after;           // later in drawing order on this node's level
    DrawNode* equal;           // equal on this level; splits on the next level
    DrawNode* before;          // earlier in drawing order on this node's level
    DrawItem* item;            // the node's own item
    Array<DrawItem*> overflow; // further items with the same key; absent until needed
    int32_t stamp;             // equals the visit counter once finished in this pass
};

// multiplicity: 0 when the node never had an overflow list, else its count plus one.
using DrawVisit = void (*)(DrawItem* item, uint64_t multiplicity, void* context);
// Whether the clip area being drawn into is not empty; null means always drawable.
using DrawAreaTest = bool (*)();

constexpr uint32_t kDrawTreeFirstBlockSlots = 128;

struct DrawTree {
    DrawNode* root;
    int32_t visitCounter;      // grows by one with every first half
    DrawNode* resume;          // where the second half starts; null when none
    SlotPool nodes;            // first block of kDrawTreeFirstBlockSlots slots
    DrawAreaTest areaDrawable; // set by the graphics side; null until then
};

void drawTreeCreate(DrawTree& tree);
void drawTreeDestroy(DrawTree& tree);
// Inserting an item that is already in the tree changes nothing.
void drawTreeInsert(DrawTree& tree, DrawItem* item);
// Removing an item that is not in the tree is fatal.
void drawTreeRemove(DrawTree& tree, DrawItem* item);
// Visits visible items, while the area is drawable, with their node's multiplicity.
void drawTreeWalk(DrawTree& tree, bool firstHalf, DrawVisit visit, void* context);

} // namespace qm
