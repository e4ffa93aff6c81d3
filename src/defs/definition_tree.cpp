#include "defs/definition_tree.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/memory.h"
#include "defs/property_site.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "3AB34DC4263499E";

constexpr std::size_t kInitialStrings = 256;
constexpr uint32_t kInitialChildren = 8;
constexpr uint32_t kFirstBlockNodes = 48; // five tables of a small group fit in one block
constexpr uint32_t kLargestBlockNodes = 1024;

} // namespace

struct NodeBlock {
    NodeBlock* next;   // the block made before this one
    uint32_t capacity; // nodes in the block
    uint32_t used;     // nodes handed out
    TreeNode nodes[];  // capacity nodes
};

namespace {

// A run of count nodes from the tree's newest block, or from a new one twice its size.
TreeNode* takeNodes(DefinitionTree& tree, uint32_t count) {
    NodeBlock* block = tree.blocks;
    if (!block || block->capacity - block->used < count) {
        uint32_t capacity =
            block ? std::min(block->capacity * 2, kLargestBlockNodes) : kFirstBlockNodes;
        if (capacity < count) capacity = count;
        auto* made = static_cast<NodeBlock*>(
            TRACKED_ALLOC(sizeof(NodeBlock) + std::size_t{capacity} * sizeof(TreeNode)));
        made->next = block;
        made->capacity = capacity;
        made->used = 0;
        tree.blocks = block = made;
    }
    TreeNode* run = block->nodes + block->used;
    block->used += count;
    return run;
}

// Appends text after the last string. text must not live in the tree's own strings.
uint32_t addString(DefinitionTree& tree, const char* text) {
    std::size_t length = std::strlen(text);
    std::size_t start = tree.stringsEnd;
    std::size_t needed = start + length + 1;
    if (needed > tree.strings.capacity) {
        TRACKED_RESIZE(&tree.strings.data, needed * 2, 1);
        tree.strings.capacity = needed * 2;
    }
    std::memcpy(tree.strings.data + start, text, length + 1);
    tree.stringsEnd = static_cast<uint32_t>(needed);
    return static_cast<uint32_t>(start);
}

void makeTable(DefinitionTree& tree, TreeNode& node) {
    node.state = NODE_TABLE;
    node.terminal = 0;
    node.children = takeNodes(tree, kInitialChildren);
    node.count = 0;
    node.capacity = kInitialChildren;
}

TreeNode* appendChild(DefinitionTree& tree, TreeNode& table, uint32_t name, bool terminal,
                      int32_t line) {
    if (table.count == table.capacity) {
        TreeNode* moved = takeNodes(tree, table.capacity * 2);
        std::memcpy(static_cast<void*>(moved), table.children, table.count * sizeof(TreeNode));
        table.children = moved;
        table.capacity *= 2;
    }
    TreeNode* child = &table.children[table.count++];
    *child = TreeNode{};
    child->name = name;
    child->state = NODE_EMPTY;
    child->terminal = terminal;
    child->line = line;
    return child;
}

// The first child of that name that a key can descend into (anything but a bare item).
TreeNode* findKeyChild(const DefinitionTree& tree, const TreeNode& table, const char* name) {
    for (uint32_t i = 0; i < table.count; ++i) {
        TreeNode& child = table.children[i];
        if (child.state == NODE_EMPTY && child.terminal) continue;
        if (std::strcmp(treeString(tree, child.name), name) == 0) return &child;
    }
    return nullptr;
}

void freeBlocks(DefinitionTree& tree) {
    for (NodeBlock* block = tree.blocks; block;) {
        NodeBlock* next = block->next;
        TRACKED_FREE(block);
        block = next;
    }
    tree.blocks = nullptr;
}

// ---------------------------------------------------------------------------------------
// Walking

struct TreeWalk {
    DefinitionTree& tree;
    void* target;
    TreeCallback callback;
    PropertyPath& path;
    std::vector<const TreeNode*> nodes; // the node each depth's path entries came from
};

// Where a node's errors are reported: "file,line: group: " for a tree read from a file,
// "chunk:line: group: " for one a script made at run time, "" for any other.
void nodeLocation(const TreeWalk& walk, const TreeNode& node, char (&location)[kErrorMessageSize]) {
    const char* group = treeGroupName(walk.tree);
    if (const char* file = treeFileName(walk.tree)) {
        std::snprintf(location, sizeof location, "%s,%d: %s: ", file, node.line, group);
    } else if (walk.tree.origin) {
        std::snprintf(location, sizeof location, "%s%s: ", treeString(walk.tree, walk.tree.origin),
                      group);
    } else {
        location[0] = '\0';
    }
}

// Runs work in a frame with the location as its context; a recoverable error or warning
// comes back with the same class and the location in front of its message.
template <class Work> void located(const char* location, Work&& work) {
    int cls = tryFrame(0, location, std::forward<Work>(work));
    if (cls == ERROR_RECOVERABLE || cls == ERROR_WARNING) {
        RAISE(cls, "%s%s", location, latestMessage());
    } else if (cls != 0) {
        FRAME_FATAL();
    }
}

void deliver(TreeWalk& walk, const TreeNode& node) {
    if (!treeFileName(walk.tree)) {
        walk.callback(walk.target, walk.path);
        return;
    }
    char location[kErrorMessageSize];
    nodeLocation(walk, node, location);
    PropertySiteScope site({treeFileName(walk.tree), node.line, treeGroupName(walk.tree),
                            walk.path.text(0), location});
    located(location, [&] { walk.callback(walk.target, walk.path); });
}

// An entry nobody read is reported at the node it came from, not at the line whose push
// or the walk's end found it.
void raiseWalkFault(const TreeWalk& walk, const PathResult& result) {
    char location[kErrorMessageSize] = "";
    if (result.fault == PathFault::Unaccessed)
        nodeLocation(walk, *walk.nodes[static_cast<std::size_t>(result.indentation)], location);
    if (location[0] == '\0') {
        raisePathFault(walk.path, result);
        return;
    }
    located(location, [&] { raisePathFault(walk.path, result); });
}

// Pushes the node's entries at depth and remembers the node behind them.
void pushNode(TreeWalk& walk, const TreeNode& node, int32_t depth, const char* value,
              PropertyForm form) {
    const char* name = treeString(walk.tree, node.name);
    raiseWalkFault(walk, walk.path.push(depth, name, value, form));
    auto index = static_cast<std::size_t>(depth);
    if (walk.nodes.size() <= index) walk.nodes.resize(index + 1);
    walk.nodes[index] = &node;
}

void walkChildren(TreeWalk& walk, const TreeNode& table, int32_t depth) {
    for (uint32_t i = 0; i < table.count; ++i) {
        const TreeNode& node = table.children[i];
        switch (node.state) {
        case NODE_TABLE:
            pushNode(walk, node, depth, nullptr, PropertyForm::Block);
            walkChildren(walk, node, depth + 1);
            continue;
        case NODE_LEAF:
            pushNode(walk, node, depth, treeString(walk.tree, node.value), PropertyForm::KeyValue);
            break;
        default:
            pushNode(walk, node, depth, nullptr, PropertyForm::Bare);
            break;
        }
        deliver(walk, node);
    }
}

} // namespace

void definitionTreeCreate(DefinitionTree& tree, const char* groupName, const char* fileName,
                          const char* origin) {
    tree = DefinitionTree{};
    tree.strings.data = static_cast<char*>(TRACKED_ALLOC(kInitialStrings));
    tree.strings.capacity = kInitialStrings;
    tree.strings.data[0] = '\0';
    tree.stringsEnd = 1;
    tree.groupName = addString(tree, groupName);
    tree.fileName = fileName ? addString(tree, fileName) : 0;
    tree.origin = origin ? addString(tree, origin) : 0;
    makeTable(tree, tree.root);
    tree.root.line = -1;
}

void definitionTreeDestroy(DefinitionTree& tree) {
    freeBlocks(tree);
    freeText(tree.strings);
    tree = DefinitionTree{};
}

bool insertPath(DefinitionTree& tree, PropertyPath& path, int32_t line) {
    TreeNode* node = &tree.root;
    uint32_t depth = path.depth();
    for (uint32_t i = 0; i < depth; ++i) {
        ++path.entry(i).accessCount;
        const char* text = path.text(i);
        bool last = i + 1 == depth;
        switch (node->state) {
        case NODE_TABLE:
            if (last) {
                appendChild(tree, *node, addString(tree, text), true, line);
                return true;
            }
            if (TreeNode* found = findKeyChild(tree, *node, text)) {
                node = found;
            } else {
                node = appendChild(tree, *node, addString(tree, text), false, line);
            }
            break;
        case NODE_EMPTY:
            if (node->terminal) return false;
            if (last) {
                node->state = NODE_LEAF;
                node->terminal = 1;
                node->value = addString(tree, text);
                return true;
            }
            makeTable(tree, *node);
            node = appendChild(tree, *node, addString(tree, text), false, line);
            break;
        default: {
            // A second value under a key: the first one becomes a bare item before it.
            uint32_t former = node->value;
            makeTable(tree, *node);
            appendChild(tree, *node, former, true, node->line);
            node = appendChild(tree, *node, addString(tree, text), last, line);
            if (last) return true;
            break;
        }
        }
    }
    return true;
}

void walkDefinitionTree(DefinitionTree& tree, void* target, TreeCallback callback) {
    PropertyPath path;
    TreeWalk walk{tree, target, callback, path, {}};
    int cls = tryFrame(0, nullptr, [&] {
        walkChildren(walk, tree.root, 0);
        raiseWalkFault(walk, path.popAll());
    });
    if (cls == ERROR_RECOVERABLE || cls == ERROR_WARNING) {
        RAISE(cls, "%s", latestMessage());
    } else if (cls != 0) {
        FRAME_FATAL();
    }
}

} // namespace qm
