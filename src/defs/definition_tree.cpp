#include "defs/definition_tree.h"

#include <cstdio>
#include <cstring>

#include "core/error.h"
#include "core/memory.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "3AB34DC4263499E";

constexpr std::size_t kInitialStrings = 256;
constexpr uint32_t kInitialChildren = 8;

uint32_t addString(DefinitionTree& tree, const char* text) {
    std::size_t start = 0;
    appendText(tree.strings, text, 1, tree.lastString, &start);
    tree.lastString = static_cast<uint32_t>(start);
    return tree.lastString;
}

void makeTable(TreeNode& node) {
    node.state = NODE_TABLE;
    node.terminal = 0;
    node.children = static_cast<TreeNode*>(TRACKED_ALLOC(kInitialChildren * sizeof(TreeNode)));
    node.count = 0;
    node.capacity = kInitialChildren;
}

TreeNode* appendChild(TreeNode& table, uint32_t name, bool terminal, int32_t line) {
    if (table.count == table.capacity) {
        TRACKED_RESIZE(&table.children, table.capacity * 2, sizeof(TreeNode));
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

void freeNode(TreeNode& node) {
    if (node.state != NODE_TABLE) return;
    for (uint32_t i = 0; i < node.count; ++i)
        freeNode(node.children[i]);
    TRACKED_FREE(node.children);
    node.children = nullptr;
    node.count = node.capacity = 0;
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
    tree.groupName = addString(tree, groupName);
    tree.fileName = fileName ? addString(tree, fileName) : 0;
    makeTable(tree.root);
    tree.root.line = -1;
}

void freeDefinitionTree(DefinitionTree& tree) {
    freeNode(tree.root);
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
                appendChild(*node, addString(tree, text), true, line);
                return true;
            }
            if (TreeNode* found = findKeyChild(tree, *node, text)) {
                node = found;
            } else {
                node = appendChild(*node, addString(tree, text), false, line);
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
            makeTable(*node);
            node = appendChild(*node, addString(tree, text), false, line);
            break;
        default: {
            // A second value under a key: the first one becomes a bare item before it.
            uint32_t former = node->value;
            makeTable(*node);
            appendChild(*node, former, true, node->line);
            node = appendChild(*node, addString(tree, text), last, line);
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
