/*
 * Implements test helpers for definition files. TempDir is a temporary directory that writes files
 * and removes itself. dumpTree prints a DefinitionTree as compact text. readTrees and readFault
 * run readTextDefinitions, either collecting group trees or capturing a fatal report. Each read
 * writes the text as t.txt in a fresh TempDir, which is why test messages name t.txt.
 */
#include "defs/defs_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/error.h"
#include "defs/definition_state.h"
#include "defs/lua_definitions.h"
#include "defs/registry.h"
#include "defs/text_reader.h"
#include "script/script_state.h"
#include "support/fatal.h"

namespace qm::test {
namespace {

// Children are separated by spaces. Leaves print as name=value, with @line added when lines is
// set, and tables recurse inside braces, giving e.g. "A{1 3} B{X=2 Y} C".
void dumpChildren(const DefinitionTree& tree, const TreeNode& table, bool lines, std::string& out) {
    for (uint32_t i = 0; i < table.count; ++i) {
        const TreeNode& node = table.children[i];
        if (i > 0) out += ' ';
        out += treeString(tree, node.name);
        if (node.state == NODE_LEAF) {
            out += '=';
            out += treeString(tree, node.value);
        }
        if (lines) {
            out += '@';
            out += std::to_string(node.line);
        }
        if (node.state == NODE_TABLE) {
            out += '{';
            dumpChildren(tree, node, lines, out);
            out += '}';
        }
    }
}

} // namespace

TempDir::TempDir(const std::string& parent) {
    std::string base = parent.empty() ? std::filesystem::temp_directory_path().string() : parent;
    std::string pattern = base + "/qm-defs-XXXXXX";
    // mkdtemp replaces the XXXXXX suffix in place, so pattern then holds the created directory's
    // path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // Deletes the directory and everything written into it.
    std::filesystem::remove_all(path_);
}

std::string TempDir::write(const std::string& name, const std::string& contents) const {
    std::filesystem::path full = std::filesystem::path(path_) / name;
    // Creates any missing parent directories, so names may include subfolders.
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << contents;
    return full.string();
}

std::string reportMessage(const std::string& report) {
    // Keeps the text after the first newline; a report with no newline is returned whole.
    std::size_t newline = report.find('\n');
    return newline == std::string::npos ? report : report.substr(newline + 1);
}

std::string dumpTree(const DefinitionTree& tree, bool lines) {
    std::string out;
    dumpChildren(tree, tree.root, lines, out);
    return out;
}

TextRead readTrees(const std::string& text) {
    TempDir dir;
    std::string path = dir.write("t.txt", text);
    TextRead read;
    // The file is read while dir is alive; it is deleted when readTrees returns, and only the
    // records are kept.
    readTextDefinitions(path.c_str(), "t.txt", ReadTrees, &read.abstractType, &read.concreteType,
                        {.trees = &read.records});
    return read;
}

std::optional<std::string> readFault(const std::string& text, ReadMode mode) {
    TempDir dir;
    std::string path = dir.write("t.txt", text);
    RecordArray<GroupRecord> trees;
    RecordArray<GameObject> objects;
    uint32_t abstractType = 0;
    uint32_t concreteType = 0;
    // captureFatal gives a report only when reading exits fatally; a clean read returns nullopt.
    std::optional<std::string> report = captureFatal([&] {
        readTextDefinitions(path.c_str(), "t.txt", mode, &abstractType, &concreteType,
                            {.trees = &trees, .objects = &objects});
    });
    if (!report) return std::nullopt;
    return reportMessage(*report);
}

// Clears the object registry, the game-running flag, the loading state and the script folders so
// that definitions from one test do not carry into the next.
void resetDefinitions() {
    objectRegistryDestroy();
    definitionState().registry.gameRunning = false;
    resetDefinitionLoading();
    scriptState().folders = FolderSettings{};
}

} // namespace qm::test
