#pragma once
// DefinitionTree: the properties of one group, kept until an interpreter replays them.
//
// Nodes are 32-byte records. A node is empty (a name only; with the terminal flag a bare
// item), a leaf (exactly one value, terminal) or a table (an array of children, 8 at first,
// doubling). The root is always a table. Every name and value is an offset into one string
// buffer owned by the root (256 bytes at first, grown by the text-buffer append rule),
// which also holds the group's name and the file name that messages carry.
//
// Inserting a path keeps the file's order and nesting: a key given twice in one block
// becomes a table of its values in order, a block key a table of its lines, a bare line a
// terminal child. Replaying (walkDefinitionTree) rebuilds one PropertyPath per leaf with
// the pushing rules of the reader, so an interpreter sees exactly what ReadObjects would
// have shown it, access check included.
//
// The children arrays of a tree are carved from a few blocks the tree owns (an array that
// doubles moves to a fresh run and leaves its old one unused), so reading a group costs a
// couple of allocations rather than one per table, and freeing a tree frees its blocks.
// Trees are plain records freed explicitly with definitionTreeDestroy (GroupRecord owners do
// it; see records.h).
#include <cstdint>

#include "core/text_buffer.h"
#include "defs/property_path.h"

namespace qm {

enum NodeState : uint8_t {
    NODE_EMPTY = 0, // a name only
    NODE_LEAF = 1,  // one value
    NODE_TABLE = 2, // children
};

struct TreeNode {
    uint32_t name;      // offset of the name in the tree's strings
    uint8_t state;      // NodeState
    uint8_t terminal;   // bare item or leaf: no key may nest under it
    uint16_t unused;    // keeps the layout explicit
    int32_t line;       // line on which the node was first inserted
    uint32_t value;     // leaf: offset of the value
    TreeNode* children; // table: tracked array
    uint32_t count;     // table: children in use
    uint32_t capacity;  // table: room in children
};
static_assert(sizeof(TreeNode) == 32, "tree nodes are 32-byte records");

struct NodeBlock;

struct DefinitionTree {
    TreeNode root{};             // a table; line -1
    TextBuffer strings;          // names and values; offset 0 holds ""
    uint32_t stringsEnd = 0;     // just past the terminator of the string appended last
    NodeBlock* blocks = nullptr; // where the children arrays live, newest first
    uint32_t groupName = 0;      // offset of the group's name
    uint32_t fileName = 0;       // offset of the file name, 0 when the group came from no file
    uint32_t origin = 0;         // offset of the creating script's "chunk:line: " for a group a
                                 // script made at run time, 0 otherwise
};

// A fresh tree: an empty root table, the group's name and, when given, the file name, or
// the position of the script call that makes the group at run time (luaL_where's text).
void definitionTreeCreate(DefinitionTree& tree, const char* groupName, const char* fileName,
                          const char* origin = nullptr);
// Frees the children (tables first) and the strings; the tree is empty afterwards.
void definitionTreeDestroy(DefinitionTree& tree);

inline const char* treeString(const DefinitionTree& tree, uint32_t offset) {
    return tree.strings.data + offset;
}
inline const char* treeGroupName(const DefinitionTree& tree) {
    return treeString(tree, tree.groupName);
}
// Null when the tree came from no file.
inline const char* treeFileName(const DefinitionTree& tree) {
    return tree.fileName ? treeString(tree, tree.fileName) : nullptr;
}

// Inserts the path (every entry visited counts as an access), the created nodes carrying
// line. False when the path would nest under a bare item (nothing is inserted then).
bool insertPath(DefinitionTree& tree, PropertyPath& path, int32_t line);

// Called once per leaf and bare item of a walked tree.
using TreeCallback = void (*)(void* target, PropertyPath& path);

// Replays every leaf and bare item of the tree as a PropertyPath. With a file name in the
// tree, each call runs in a frame "file,line: group: " and a recoverable error or warning
// of the callback comes back with the same class as "file,line: group: message"; any other
// class is fatal. Recoverable errors and warnings reach the caller; properties the callback
// did not read are reported as unaccessed elements, located at the unread node: with the
// file, the node's line and the group, or for a tree with an origin "chunk:line: group: ".
void walkDefinitionTree(DefinitionTree& tree, void* target, TreeCallback callback);

} // namespace qm
