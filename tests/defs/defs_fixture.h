#pragma once
// Helpers of the definition tests: fixture files in a temporary directory, the reader run
// on them, trees written as text, and fatal reports without their location line.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "defs/definition_file.h"
#include "defs/records.h"

namespace qm::test {

// A fresh temporary directory, removed with everything in it.
class TempDir {
  public:
    explicit TempDir(const std::string& parent = "");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // Writes contents to name (directories created as needed); returns the full path.
    std::string write(const std::string& name, const std::string& contents) const;

  private:
    std::string path_;
};

// A fatal report without its first line ("ERROR tag:line"): contexts and message.
std::string reportMessage(const std::string& report);

// The tree's children in one line: a leaf "KEY=VALUE", a bare item "ITEM", a table
// "KEY{...}", separated by blanks; with lines, each node is followed by "@line".
std::string dumpTree(const DefinitionTree& tree, bool lines = false);

// Reads text as a file named "t.txt" with ReadTrees and returns the records.
struct TextRead {
    uint32_t abstractType = 0;
    uint32_t concreteType = 0;
    RecordArray<GroupRecord> records;
};
TextRead readTrees(const std::string& text);

// The fatal report's message (see reportMessage) of reading text as "t.txt", or nullopt
// when the file reads cleanly.
std::optional<std::string> readFault(const std::string& text, ReadMode mode = ReadTrees);

// Resets the registry and the Lua definition state between tests.
void resetDefinitions();

} // namespace qm::test
