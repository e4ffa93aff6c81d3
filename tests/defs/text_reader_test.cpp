#include "defs/text_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "defs/defs_fixture.h"
#include "support/fatal.h"

namespace qm::test {
namespace {

class TextReaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetErrorState();
        resetDefinitions();
    }
    void TearDown() override { resetDefinitions(); }
};

// ---------------------------------------------------------------------------------------
// What a file reads as

struct ReadCase {
    const char* rule;
    const char* text;
    const char* groups; // name[types]: tree, one per group, separated by " | "
};

std::string describe(const TextRead& read) {
    std::string out;
    for (uint64_t i = 0; i < read.records.count(); ++i) {
        const GroupRecord& record = read.records[i];
        if (i > 0) out += " | ";
        out += std::string(record.name) + "[" + std::to_string(record.concreteType) + " " +
               std::to_string(record.abstractType) + "]: " + dumpTree(record.tree);
    }
    return out;
}

TEST_F(TextReaderTest, LinesReadAsWritten) {
    const ReadCase cases[] = {
        {"escaped colon", "GAME OBJECT\n[G]\n    KEY: a\\:b\n", "G[3 1]: KEY=a:b"},
        {"comment ends the value", "GAME OBJECT\n[G]\n    KEY: 12 # twelve\n", "G[3 1]: KEY=12"},
        {"escaped number sign", "GAME OBJECT\n[G]\n    KEY: 12 \\# x\n", "G[3 1]: KEY=12 # x"},
        {"escapes", "GAME OBJECT\n[G]\n    KEY: a\\tb\\\\c\\qd\n", "G[3 1]: KEY=a\tb\\c\\qd"},
        {"escaped line feed inside", "GAME OBJECT\n[G]\n    KEY: a\\nb\n", "G[3 1]: KEY=a\nb"},
        {"continuation joins without separator", "GAME OBJECT\n[G]\n    KEY: ab\\\ncd\n",
         "G[3 1]: KEY=abcd"},
        {"continuation keeps the next line's blanks", "GAME OBJECT\n[G]\n    KEY: ab\\\n  cd\n",
         "G[3 1]: KEY=ab  cd"},
        {"comment hides a trailing backslash", "GAME OBJECT\n[G]\n    A: 1 # \\\n    B: 2\n",
         "G[3 1]: A=1 B=2"},
        {"blank and comment lines", "\n  \t\n# note\nGAME OBJECT\n\n[G]\n   # x\n    A: 1\n",
         "G[3 1]: A=1"},
        {"value keeps inner blanks and brackets", "GAME OBJECT\n[G]\n  K :  ( a ,[b] )  \n",
         "G[3 1]: K=( a ,[b] )"},
        {"bare items", "GAME OBJECT\n[G]\n    ONE\n    TWO\n", "G[3 1]: ONE TWO"},
        {"repeated keys collect values", "GAME OBJECT\n[G]\n    K: A\n    K: B\n    K: C\n",
         "G[3 1]: K{A B C}"},
        {"block", "GAME OBJECT\n[G]\n    B:\n        X: 1\n        Y\n    Z: 2\n",
         "G[3 1]: B{X=1 Y} Z=2"},
        {"repeated blocks merge", "GAME OBJECT\n[G]\n  B:\n    X: 1\n  B:\n    Y: 2\n",
         "G[3 1]: B{X=1 Y=2}"},
        {"key given a value and a block", "GAME OBJECT\n[G]\n  K: A\n  K:\n    S: x\n",
         "G[3 1]: K{A S=x}"},
        {"a tab is eight columns", "GAME OBJECT\n[G]\n\tA:\n\t\tX: 1\n        B: 2\n",
         "G[3 1]: A{X=1} B=2"},
        {"blank then tab is column 8", "GAME OBJECT\n[G]\n A:\n \tX: 1\n", "G[3 1]: A{X=1}"},
        {"siblings need not line up", "GAME OBJECT\n[G]\n  A:\n        X: 1\n      Y: 2\n",
         "G[3 1]: A{X=1 Y=2}"},
        {"header keeps blanks, brackets and colons", "GAME OBJECT\n[ a [b] c:d ]  \n  K: 1\n",
         " a [b] c:d [3 1]: K=1"},
        {"group type line", "[M]\n    MENU OBJECT\n    K: 1\n", "M[9 1]: K=1"},
        {"file types fill in", "MENU\n[M]\n  OBJECTS\n  K: 1\n", "M[9 1]: K=1"},
        {"both types from the file", "MENU INSTANCES\n[M]\n  K: 1\n[N]\n  L\n",
         "M[9 2]: K=1 | N[9 2]: L"},
        {"a type line naming the file's types", "MENU OBJECT\n[M]\n  MENU OBJECT\n  K: 1\n",
         "M[9 1]: K=1"},
        {"a group with only its type line", "[M]\n  MENU OBJECT\n", "M[9 1]: "},
        {"no group at all", "MENU OBJECT\n\n", ""},
        {"last line without line feed", "GAME OBJECT\n[G]\n  K: v", "G[3 1]: K=v"},
        {"a block of one bare item reads as a value", "GAME OBJECT\n[G]\n  K  :  \n    X\n",
         "G[3 1]: K=X"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(describe(readTrees(c.text)), c.groups);
    }
}

TEST_F(TextReaderTest, CarriageReturnLineEndsReadLikeLineFeeds) {
    const char* unix = "GAME OBJECT\n[G]\n    K: a\\\nb\n    B:\n\tX: 1 # c\n[H]\n  L\n";
    std::string windows;
    for (const char* c = unix; *c; ++c)
        windows += *c == '\n' ? std::string("\r\n") : std::string(1, *c);
    TextRead expected = readTrees(unix);
    TextRead read = readTrees(windows);
    ASSERT_EQ(read.records.count(), 2u);
    EXPECT_EQ(describe(read), describe(expected));
    EXPECT_EQ(dumpTree(read.records[0].tree, true), "K=ab@4 B@6{X=1@6}");
    // A lone carriage return stays an ordinary character.
    EXPECT_EQ(describe(readTrees("GAME OBJECT\n[G]\n  K: a\rb\r\n")), "G[3 1]: K=a\rb");
}

// The reader takes the file in 64 KiB chunks; what straddles the boundary between two
// chunks reads as it would anywhere else.
TEST_F(TextReaderTest, ChunkBoundaryCutsNothing) {
    constexpr std::size_t kChunk = 64 * 1024;
    const std::string head = "GAME OBJECT\n[G]\n  A: ";
    // A's value runs up to the split text, whose byte at "last" is the last of the first
    // chunk.
    auto fill = [&](std::size_t last) { return std::string(kChunk - 1 - last - head.size(), 'x'); };
    const struct {
        const char* rule;
        const char* split;
        std::size_t last;
        std::string tree;
    } cases[] = {
        {"CR of a CR LF", "\r\n  B: 2\r\n", 0, "A=" + fill(0) + "@3 B=2@4"},
        {"CR LF after a continuation backslash", "\\\r\ncd\r\n  B: 2\r\n", 1,
         "A=" + fill(1) + "cd@4 B=2@5"},
        {"continuation backslash", "\\\ncd\n  B: 2\n", 0, "A=" + fill(0) + "cd@4 B=2@5"},
        {"escaped number sign", "\\# y\n  B: 2\n", 0, "A=" + fill(0) + "# y@3 B=2@4"},
        {"comment with a trailing backslash", "# note \\\n  B: 2\n", 0,
         "A=" + fill(0) + "@3 B=2@4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        std::string text = head + fill(c.last) + c.split;
        ASSERT_EQ(text[kChunk - 1], c.split[c.last]);
        TextRead read = readTrees(text);
        ASSERT_EQ(read.records.count(), 1u);
        EXPECT_EQ(dumpTree(read.records[0].tree, true), c.tree);
    }
}

} // namespace
} // namespace qm::test
