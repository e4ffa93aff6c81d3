#include "defs/definition_tree.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/error.h"
#include "core/memory.h"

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
        uint32_t capacity = block ? std::min(block->capacity * 2, kLargestBlockNodes)
                                  : kFirstBlockNodes;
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
};

void deliver(TreeWalk& walk, const TreeNode& node) {
    const char* file = treeFileName(walk.tree);
    if (!file) {
        walk.callback(walk.target, walk.path);
        return;
    }
    const char* group = treeGroupName(walk.tree);
    char context[kErrorMessageSize];
    std::snprintf(context, sizeof context, "%s,%d: %s: ", file, node.line, group);
    int cls = tryFrame(0, context, [&] { walk.callback(walk.target, walk.path); });
    if (cls == ERROR_RECOVERABLE || cls == ERROR_WARNING) {
        RAISE(cls, "%s,%d: %s: %s", file, node.line, group, latestMessage());
    } else if (cls != 0) {
        FRAME_FATAL();
    }
}

void walkChildren(TreeWalk& walk, const TreeNode& table, int32_t depth) {
    for (uint32_t i = 0; i < table.count; ++i) {
        const TreeNode& node = table.children[i];
        const char* name = treeString(walk.tree, node.name);
        PathResult pushed;
        switch (node.state) {
        case NODE_TABLE:
            pushed = walk.path.push(depth, name, nullptr, PropertyForm::Block);
            raisePathFault(walk.path, pushed);
            walkChildren(walk, node, depth + 1);
            continue;
        case NODE_LEAF:
            pushed = walk.path.push(depth, name, treeString(walk.tree, node.value),
                                    PropertyForm::KeyValue);
            break;
        default:
            pushed = walk.path.push(depth, name, nullptr, PropertyForm::Bare);
            break;
        }
        raisePathFault(walk.path, pushed);
        deliver(walk, node);
    }
}

} // namespace

void createDefinitionTree(DefinitionTree& tree, const char* groupName, const char* fileName) {
    tree = DefinitionTree{};
    tree.strings.data = static_cast<char*>(TRACKED_ALLOC(kInitialStrings));
    tree.strings.capacity = kInitialStrings;
    tree.strings.data[0] = '\0';
    tree.stringsEnd = 1;
    tree.groupName = addString(tree, groupName);
    tree.fileName = fileName ? addString(tree, fileName) : 0;
    makeTable(tree, tree.root);
    tree.root.line = -1;
}

void freeDefinitionTree(DefinitionTree& tree) {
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
    TreeWalk walk{tree, target, callback, path};
    int cls = tryFrame(0, nullptr, [&] {
        walkChildren(walk, tree.root, 0);
        raisePathFault(path, path.popAll());
    });
    if (cls == ERROR_RECOVERABLE || cls == ERROR_WARNING) {
        RAISE(cls, "%s", latestMessage());
    } else if (cls != 0) {
        FRAME_FATAL();
    }
}

} // namespace qm
