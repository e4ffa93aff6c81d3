/*
 * Tests DrawTree, a ternary search tree of DrawItems keyed level by level on z (higher first),
 * then y, then x, then the texture key. Items with the same full key share a node, and the walk
 * reports how many items that node stands for. A walk comes in two halves: the first stops at the
 * first negative z and remembers that node, and the second resumes there and clears it. Scene owns
 * a tree and its items and collects visits through record. Model re-implements insertion, removal
 * and in-order walking on its own, and the random test compares the two after every step.
 */
#include "core/draw_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <tuple>
#include <vector>

#include "core/fatal_cases.h"

namespace {

using qm::DrawItem;

// One callback from the walk: the item drawn and the multiplicity the tree reported for its node.
struct Visit {
    const DrawItem* item;
    uint64_t multiplicity;
    bool operator==(const Visit&) const = default;
};
using Visits = std::vector<Visit>;

// Walk callback; context is the Visits vector it appends to.
void record(DrawItem* item, uint64_t multiplicity, void* context) {
    static_cast<Visits*>(context)->push_back({item, multiplicity});
}

struct Scene {
    qm::DrawTree tree;
    // A deque keeps each item's address stable as more are added, which the tree's stored pointers
    // need.
    std::deque<DrawItem> items;
    // The first two keys differ only in frame and the third in store, so texture ordering can be
    // seen.
    const qm::DrawTextureKey textures[3] = {{7, 0, 0}, {7, 1, 0}, {9, 0, 0}};

    Scene() { qm::drawTreeCreate(tree); }
    ~Scene() { qm::drawTreeDestroy(tree); }

    // Creates an item without inserting it; its last field starts at 1, which the tests treat as
    // visible.
    DrawItem* item(int z, int y = 0, int x = 0, int texture = 0) {
        return &items.emplace_back(DrawItem{&textures[texture], x, y, z, 1.0, 1});
    }
    DrawItem* add(int z, int y = 0, int x = 0, int texture = 0) {
        DrawItem* i = item(z, y, x, texture);
        qm::drawTreeInsert(tree, i);
        return i;
    }
    void remove(DrawItem* i) { qm::drawTreeRemove(tree, i); }

    Visits half(bool first) {
        Visits visits;
        // true draws the first half and records where to resume; false draws from that point.
        qm::drawTreeWalk(tree, first, record, &visits);
        return visits;
    }
    // Both halves in drawing order, as the canvases call them.
    Visits walk() {
        // Both halves in a row give the complete drawing order.
        Visits visits = half(true);
        Visits second = half(false);
        visits.insert(visits.end(), second.begin(), second.end());
        return visits;
    }
    std::vector<const DrawItem*> order() {
        std::vector<const DrawItem*> result;
        for (const Visit& v : walk())
            result.push_back(v.item);
        return result;
    }
};

using Order = std::vector<const DrawItem*>;

// Higher z comes first, so above and zero make the first half and below the second.
TEST(DrawTree, FirstHalfStopsBeforeNegativeZAndSecondHalfResumesThere) {
    Scene s;
    DrawItem* zero = s.add(0);
    DrawItem* below = s.add(-3);
    DrawItem* above = s.add(5);
    EXPECT_EQ(s.half(true), (Visits{{above, 0}, {zero, 0}}));
    EXPECT_EQ(s.half(false), (Visits{{below, 0}}));
    EXPECT_EQ(s.half(false), Visits{}); // the resume node was cleared
}

// With no negative z, the first half never stops early and the second finds nothing to resume.
TEST(DrawTree, WithoutNegativeZTheFirstHalfDrawsEverything) {
    Scene s;
    DrawItem* a = s.add(2);
    DrawItem* b = s.add(0);
    EXPECT_EQ(s.half(true), (Visits{{a, 0}, {b, 0}}));
    EXPECT_EQ(s.half(false), Visits{});
}

// y7 was first at z 0, so it holds the z node and is visited before that node's equal subtree,
// which is sorted by y.
TEST(DrawTree, FirstItemOfAKeyLevelIsDrawnBeforeTheOthers) {
    Scene s;
    DrawItem* y7 = s.add(0, 7);
    DrawItem* y2 = s.add(0, 2);
    DrawItem* y9 = s.add(0, 9);
    EXPECT_EQ(s.order(), (Order{y7, y2, y9}));

    Scene t; // the same holds for x and the texture fields
    // x9 holds the z node and x1 the y node, so both precede the x = 4 items. Among those, tex2
    // holds the x node, and tex0, frame 0, precedes tex1, frame 1.
    DrawItem* x9 = t.add(1, 5, 9);
    DrawItem* x1 = t.add(1, 5, 1);
    DrawItem* tex2 = t.add(1, 5, 4, 2);
    DrawItem* tex0 = t.add(1, 5, 4, 0);
    DrawItem* tex1 = t.add(1, 5, 4, 1);
    EXPECT_EQ(t.order(), (Order{x9, x1, tex2, tex0, tex1}));
}

TEST(DrawTree, EqualKeysShareANodeAndCountTheirMultiplicity) {
    Scene s;
    DrawItem* a = s.add(1, 2, 3);
    s.add(1, 2, 3 + 1); // a neighbour with another key
    // Inserting an item already in its node changes nothing: the multiplicity stays 0.
    qm::drawTreeInsert(s.tree, a);
    EXPECT_EQ(s.walk().front(), (Visit{a, 0}));
    DrawItem* b = s.add(1, 2, 3);
    qm::drawTreeInsert(s.tree, b);
    // A second item with the same key gives the node a list; the head reports 2, itself plus b.
    EXPECT_EQ(s.walk().front(), (Visit{a, 2}));
    // The shared node counts as one visit, followed by the neighbour's.
    EXPECT_EQ(s.walk().size(), 2u);
}

TEST(DrawTree, RemovingFromASharedNodeKeepsTheOverflowOrder) {
    Scene s;
    DrawItem* a = s.add(0);
    DrawItem* b = s.add(0);
    DrawItem* c = s.add(0);
    DrawItem* d = s.add(0);
    s.remove(c);
    // a, b, c, d share one node; with c gone, three remain.
    EXPECT_EQ(s.walk(), (Visits{{a, 3}}));
    s.remove(a); // the last waiting item takes the node
    // d was last in the list, so it becomes the head when a leaves.
    EXPECT_EQ(s.walk(), (Visits{{d, 2}}));
    s.remove(d);
    // Once a node has had a list it reports 1 even when alone, never 0 again.
    EXPECT_EQ(s.walk(), (Visits{{b, 1}}));
    s.remove(b);
    EXPECT_EQ(s.walk(), Visits{});
}

TEST(DrawTree, RemovalWithAnEqualChainWhoseEndHasBothChildren) {
    Scene s;
    DrawItem* y5 = s.add(0, 5);
    DrawItem* y2 = s.add(0, 2); // equal child of y5, splitting on y
    DrawItem* y8 = s.add(0, 8);
    DrawItem* y1 = s.add(0, 1);
    // y2 holds the y node under y5's z node, with y1 before it and y8 after.
    ASSERT_EQ(s.order(), (Order{y5, y1, y2, y8}));
    // The chain ends at y2's node: the head takes y2, that node takes y8, its successor.
    s.remove(y5);
    EXPECT_EQ(s.order(), (Order{y2, y1, y8}));
    s.remove(y1);
    s.remove(y2);
    EXPECT_EQ(s.order(), (Order{y8}));
}

TEST(DrawTree, RemovalWithAnEqualChainMovesTheDeepestItemUp) {
    Scene s;
    DrawItem* y5 = s.add(0, 5);
    DrawItem* y2 = s.add(0, 2);
    DrawItem* y2x3 = s.add(0, 2, 3); // chain: z node, y node, x node
    DrawItem* y8 = s.add(0, 8);
    // y2x3 sits at the end of the equal chain: the z node, then y2's y node, then its own x node.
    ASSERT_EQ(s.order(), (Order{y5, y2, y2x3, y8}));
    s.remove(y5);
    // The deepest item, y2x3, moves up into the z node, whose y and x levels stay searchable
    // because every key below shares z 0.
    EXPECT_EQ(s.order(), (Order{y2x3, y2, y8}));
    // The moved item is still found under its key, and shares its node with its equal.
    DrawItem* twin = s.add(0, 2, 3);
    EXPECT_EQ(s.walk().front(), (Visit{y2x3, 2}));
    s.remove(y2x3);
    EXPECT_EQ(s.walk().front(), (Visit{twin, 1}));
    s.remove(twin); // chain end y2's node has only an after child, which moves up
    EXPECT_EQ(s.order(), (Order{y2, y8}));
}

TEST(DrawTree, RemovalOfANodeWithBothSideChildrenPullsItsSuccessor) {
    Scene s;
    DrawItem* z50 = s.add(50);
    DrawItem* z80 = s.add(80);
    DrawItem* z20 = s.add(20);
    DrawItem* z10 = s.add(10);
    DrawItem* z30 = s.add(30);
    DrawItem* z30y4 = s.add(30, 4);
    DrawItem* z25 = s.add(25);
    // Keys are negated z, so z80 lies before the root z50, and z20 after it with z30 before and
    // z10 after. z30's equal child is z30y4 and its after child is z25.
    ASSERT_EQ(s.order(), (Order{z80, z50, z30, z30y4, z25, z20, z10}));
    // The successor z30 lies down the before links of the after subtree: its equal child
    // comes along and its after child z25 takes its place.
    s.remove(z50);
    EXPECT_EQ(s.order(), (Order{z80, z30, z30y4, z25, z20, z10}));
    s.remove(z30); // the root now has an equal child: the chain rule applies
    EXPECT_EQ(s.order(), (Order{z80, z30y4, z25, z20, z10}));
    s.remove(z30y4); // successor z25, a before child of the after child
    EXPECT_EQ(s.order(), (Order{z80, z25, z20, z10}));
    s.remove(z25); // successor z20 is the after child itself; z10 becomes the root's after
    EXPECT_EQ(s.order(), (Order{z80, z20, z10}));
    for (DrawItem* i : {z20, z10, z80})
        s.remove(i);
    EXPECT_EQ(s.order(), Order{});
}

TEST(DrawTree, RemovalOfANodeWithOneChildOrNoneRelinksIt) {
    Scene s;
    DrawItem* z0 = s.add(0);
    DrawItem* z5 = s.add(5);
    DrawItem* z9 = s.add(9);
    DrawItem* zMinus2 = s.add(-2);
    // z5 has only its before child z9, which takes its place under z0.
    s.remove(z5); // inner node with one child
    EXPECT_EQ(s.order(), (Order{z9, z0, zMinus2}));
    s.remove(zMinus2); // leaf
    EXPECT_EQ(s.order(), (Order{z9, z0}));
    s.remove(z0); // root with one child
    EXPECT_EQ(s.order(), (Order{z9}));
    s.remove(z9);
    EXPECT_EQ(s.order(), Order{});
}

TEST(DrawTree, RemovingAnItemThatIsNotWhereItsKeySaysIsFatalWithoutMessage) {
    Scene s;
    s.add(0, 1);
    // Has a key already in the tree but was never inserted, so the node holding that key does not
    // contain it.
    DrawItem* stranger = s.item(0, 1); // same key, never inserted
    DrawItem* elsewhere = s.item(4);
    qm::test::expectFatalCases({
        {"same key, not in the node", [&] { s.remove(stranger); }, nullptr},
        {"no node for the key", [&] { s.remove(elsewhere); }, nullptr},
    });
}

TEST(DrawTree, InvisibleItemsAndUndrawableAreasAreSkippedWithoutMovingTheSplit) {
    Scene s;
    DrawItem* top = s.add(3);
    // hidden is the first negative z, so the split falls on it even though it is not drawn.
    DrawItem* hidden = s.add(-1);
    hidden->visible = 0;
    DrawItem* bottom = s.add(-4);
    EXPECT_EQ(s.half(true), (Visits{{top, 0}}));
    EXPECT_EQ(s.half(false), (Visits{{bottom, 0}}));

    // With the area undrawable, both halves draw nothing.
    s.tree.areaDrawable = [] { return false; };
    EXPECT_EQ(s.half(true), Visits{});
    EXPECT_EQ(s.tree.resume != nullptr, true); // the split is still remembered
    EXPECT_EQ(s.half(false), Visits{});
}

// An independent model of the insertion and removal rules: a recursive pointer tree that
// relinks through references to the parent's link instead of parent pointers.
class Model {
  public:
    // A new key gets a fresh node in the arena. The same item twice is ignored, and any other item
    // with that key joins the node's overflow, after which hasList stays set.
    void insert(const DrawItem* item) {
        // find returns the parent's link itself, so a null link can be filled in place.
        Node*& link = find(item);
        if (!link) {
            link = &arena_.emplace_back(Node{item});
            return;
        }
        Node* n = link;
        if (n->item == item || std::count(n->overflow.begin(), n->overflow.end(), item)) return;
        n->overflow.push_back(item);
        n->hasList = true;
    }

    // True only if the item is the head of its key's node or waits in its overflow.
    bool contains(const DrawItem* item) {
        Node* n = find(item);
        return n && (n->item == item || std::count(n->overflow.begin(), n->overflow.end(), item));
    }

    // Expects the item to be present, as the random test checks with contains first. The cases run
    // in order. An overflow item is just erased. A head with overflow is replaced by the last
    // overflow item. A head with an equal chain takes the chain's deepest item. A node with both
    // side children takes its successor. Otherwise the single child, or none, replaces the node.
    void remove(const DrawItem* item) {
        Node*& link = find(item);
        Node* n = link;
        if (n->item != item) {
            n->overflow.erase(std::find(n->overflow.begin(), n->overflow.end(), item));
        } else if (!n->overflow.empty()) {
            n->item = n->overflow.back();
            n->overflow.pop_back();
        } else if (n->equal) {
            // Follows the equal links to the node at the end of the chain, keeping the link that
            // points at it so that node can be relinked.
            Node** last = &n->equal;
            while ((*last)->equal)
                last = &(*last)->equal;
            Node* s = *last;
            // The head keeps its place and links but takes the deepest item and its overflow; the
            // emptied deepest node is then removed by the side-child rules.
            moveItem(n, s);
            if (s->before && s->after) {
                pullSuccessor(s);
            } else {
                *last = s->before ? s->before : s->after;
            }
        } else if (n->before && n->after) {
            // No equal chain, but both side children: the after subtree's smallest node moves up.
            pullSuccessor(n);
        } else {
            link = n->before ? n->before : n->after;
        }
    }

    Visits walk() const {
        Visits visits;
        inOrder(root_, visits);
        return visits;
    }

  private:
    // before and after hold smaller and larger keys at the current level, and equal leads to the
    // next level's node for the same prefix.
    struct Node {
        const DrawItem* item;
        std::vector<const DrawItem*> overflow{};
        bool hasList = false;
        Node* before = nullptr;
        Node* equal = nullptr;
        Node* after = nullptr;
    };

    // Every level returns the same tuple type, so levels compare uniformly. Levels 0 to 2 put
    // their field in the middle slot, and level 3 uses store, frame and transform.
    static auto key(const DrawItem* i, int level) {
        const qm::DrawTextureKey& t = *i->texture;
        // Higher z is drawn first: order on its negation.
        switch (level) {
        case 0:
            // z 5 becomes -5 and sorts before z 0, so higher z is drawn first.
            return std::make_tuple(uint64_t{0}, -int64_t{i->z}, uint32_t{0});
        case 1:
            return std::make_tuple(uint64_t{0}, int64_t{i->y}, uint32_t{0});
        case 2:
            return std::make_tuple(uint64_t{0}, int64_t{i->x}, uint32_t{0});
        default:
            return std::make_tuple(t.store, int64_t{t.frame}, t.transform);
        }
    }

    // Two items share a node only if all four levels match.
    static bool sameKey(const DrawItem* a, const DrawItem* b) {
        for (int level = 0; level < 4; ++level) {
            if (key(a, level) != key(b, level)) return false;
        }
        return true;
    }

    // Stops at a null link or at a node with the full same key. A match at the current level steps
    // into equal and one level deeper; level never passes 3, since a match at all four levels is
    // caught by sameKey first.
    Node*& find(const DrawItem* item) {
        Node** link = &root_;
        int level = 0;
        while (*link && !sameKey(item, (*link)->item)) {
            auto mine = key(item, level);
            auto theirs = key((*link)->item, level);
            if (mine < theirs) {
                link = &(*link)->before;
            } else if (theirs < mine) {
                link = &(*link)->after;
            } else {
                link = &(*link)->equal;
                ++level;
            }
        }
        return *link;
    }

    // Copies the payload only; the receiving node keeps its own links.
    static void moveItem(Node* to, Node* from) {
        to->item = from->item;
        to->overflow = from->overflow;
        to->hasList = from->hasList;
    }

    // Walks before links down from the after child to the smallest key there, which therefore has
    // no before child. holder takes that node's item and equal subtree, and the node's after child
    // takes its place.
    static void pullSuccessor(Node* holder) {
        Node** link = &holder->after;
        while ((*link)->before)
            link = &(*link)->before;
        Node* p = *link;
        moveItem(holder, p);
        holder->equal = p->equal;
        *link = p->after;
    }

    static void inOrder(const Node* n, Visits& visits) {
        if (!n) return;
        inOrder(n->before, visits);
        // Multiplicity is 0 for a node that never had a list, else the overflow size plus one, the
        // head.
        visits.push_back({n->item, n->hasList ? n->overflow.size() + 1 : 0});
        inOrder(n->equal, visits);
        inOrder(n->after, visits);
    }

    Node* root_ = nullptr;
    // A deque keeps node addresses stable as nodes are added; removed nodes are simply left
    // unlinked.
    std::deque<Node> arena_;
};

// What the two halves together must visit: the model's order, without invisible items.
Visits visibleOnly(const Visits& all) {
    // Invisible items are dropped after the split is placed, since the split counts them.
    Visits shown;
    for (const Visit& v : all) {
        if (v.item->visible) shown.push_back(v);
    }
    return shown;
}

TEST(DrawTree, AnySequenceOfInsertsAndRemovalsWalksLikeTheModel) {
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        Scene s;
        Model model;
        // Few distinct keys, so that chains, shared nodes and every removal case occur.
        for (int i = 0; i < 90; ++i) {
            // z from -2 to 1, y 0 to 2, x 0 or 1, texture 0 to 2: 72 keys for 90 items, so shared
            // nodes and long chains occur.
            DrawItem* item =
                s.item(static_cast<int>(random() % 4) - 2, static_cast<int>(random() % 3),
                       static_cast<int>(random() % 2), static_cast<int>(random() % 3));
            // About one item in five is invisible.
            item->visible = random() % 5 != 0;
        }
        for (int step = 0; step < 3000; ++step) {
            DrawItem* item = &s.items[random() % s.items.size()];
            // A contained item is removed only half the time; otherwise it is inserted again,
            // which both trees ignore.
            if (model.contains(item) && random() % 2) {
                model.remove(item);
                qm::drawTreeRemove(s.tree, item);
            } else {
                model.insert(item);
                qm::drawTreeInsert(s.tree, item);
            }
            Visits expected = model.walk();
            // The split is the first negative z in the full order, invisible items included, as
            // the tree places it.
            auto split = std::find_if(expected.begin(), expected.end(),
                                      [](const Visit& v) { return v.item->z < 0; });
            Visits firstHalf = visibleOnly(Visits(expected.begin(), split));
            Visits secondHalf = visibleOnly(Visits(split, expected.end()));
            // Multiplicities are compared too, so shared nodes must match the model's lists.
            ASSERT_EQ(s.half(true), firstHalf) << "step " << step;
            ASSERT_EQ(s.half(false), secondHalf) << "step " << step;
        }
    }
}

} // namespace
