/*
 * Tests the definition text reader, which turns text into one group record per bracketed header,
 * each with a name, a concrete and an abstract type number, and a tree of keys, values and blocks.
 * The file's first line gives types for its groups, and a group's own type line may fill in
 * missing parts or must agree with them. describe flattens the records into one string through
 * dumpTree, so most cases compare a single line of text. Mistakes are fatal, and the captured
 * reports carry the file name and line.
 */
#include "defs/text_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "defs/defs_fixture.h"
#include "support/fatal.h"

namespace qm::test {
namespace {

class TextReaderTest : public ::testing::Test {
  protected:
    // Error state and definitions are reset before each test, and definitions again after it, so
    // that a fatal report or a registered definition from one case cannot carry into the next.
    void SetUp() override {
        resetErrorState();
        resetDefinitions();
    }
    void TearDown() override { resetDefinitions(); }
};

// ---------------------------------------------------------------------------------------
// What a file reads as

struct ReadCase {
    // Used as the SCOPED_TRACE label, so a failing case in the loop names its rule.
    const char* rule;
    const char* text;
    const char* groups; // name[types]: tree, one per group, separated by " | "
};

// Joins the records as name[concrete abstract]: tree, separated by " | ". One GAME OBJECT group
// comes out as G[3 1]: KEY=..., and a read with no groups gives an empty string.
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

// Backslash escapes a colon, a number sign, a tab, a backslash and a line feed, while an unknown
// escape such as \q is kept as written. A trailing backslash joins the next line and keeps its
// blanks. Repeated keys collect their values and repeated blocks merge. A tab moves to the next
// multiple of eight columns, so blank then tab is still column 8. Types come from the file's first
// line and may be completed or restated by a group's type line.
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
    // Replacing each LF with CR LF must leave the records and their line numbers unchanged,
    // including across a continuation, a tab-indented block and a comment.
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

// Text in memory, handed over as a stream, reads exactly as the same text in a file, with
// the name the caller gives in its records and messages.
TEST_F(TextReaderTest, AStreamFromMemoryReadsLikeAFile) {
    // Each of the 4000 extra groups adds about forty bytes, which makes the text far longer than
    // one 64 KiB chunk. That gives 2 + 4000 = 4002 records, and the stream must be read across
    // several chunks.
    std::string text = "GAME OBJECT\n[G]\n    K: a\\\nb\n    B:\n\tX: 1 # c\n[H]\n  L\n";
    for (int i = 0; i < 4000; ++i)
        text += "[R" + std::to_string(i) + "]\n    PATH: art/r.png\n    SIZE: (16x16)\n";
    TextRead expected = readTrees(text);
    // fmemopen wraps the string as a FILE*. The name passed with it, memory.txt, is the one the
    // records and the reports carry.
    std::FILE* memory = fmemopen(text.data(), text.size(), "rb");
    ASSERT_NE(memory, nullptr);
    TextRead read;
    readTextDefinitionStream(memory, "memory.txt", ReadTrees, &read.abstractType,
                             &read.concreteType, {.trees = &read.records});
    ASSERT_EQ(read.records.count(), 4002u);
    EXPECT_EQ(describe(read), describe(expected));
    EXPECT_EQ(read.concreteType, expected.concreteType);
    EXPECT_STREQ(treeFileName(read.records[0].tree), "memory.txt");

    std::string bad = "GAME OBJECT\n[G]\n  K: a: b\n";
    std::FILE* faulty = fmemopen(bad.data(), bad.size(), "rb");
    ASSERT_NE(faulty, nullptr);
    std::optional<std::string> report = captureFatal([&] {
        uint32_t a = 0, c = 0;
        readTextDefinitionStream(faulty, "memory.txt", ReadTrees, &a, &c, {});
    });
    ASSERT_TRUE(report.has_value());
    EXPECT_NE(report->find("memory.txt,3: "), std::string::npos) << *report;
}

// The reader takes the file in 64 KiB chunks; what straddles the boundary between two
// chunks reads as it would anywhere else.
TEST_F(TextReaderTest, ChunkBoundaryCutsNothing) {
    // Example of the placement: with last 1, head and fill take kChunk - 2 bytes. The split's
    // backslash then sits at kChunk - 2 and its CR at kChunk - 1, so the CR LF pair straddles the
    // boundary right after the continuation backslash.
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
        // Each expected tree shows the straddling bytes acting as they would mid-chunk. A CR LF
        // ends the line, the continuation joins cd onto A, the escaped # stays in the value, and a
        // comment's trailing backslash continues nothing.
        std::string text = head + fill(c.last) + c.split;
        ASSERT_EQ(text[kChunk - 1], c.split[c.last]);
        TextRead read = readTrees(text);
        ASSERT_EQ(read.records.count(), 1u);
        EXPECT_EQ(dumpTree(read.records[0].tree, true), c.tree);
    }
}

TEST_F(TextReaderTest, RecordsCarryLinesAndFileName) {
    TextRead read = readTrees("MENU OBJECT\n\n[A]\n  K: x\\\n\\\ny\n  K: z\n[B]\n  L\n");
    ASSERT_EQ(read.records.count(), 2u);
    // MENU OBJECT on the first line sets both types, abstract 1 and concrete 9, the same pair the
    // earlier cases show for it.
    EXPECT_EQ(read.abstractType, 1u);
    EXPECT_EQ(read.concreteType, 9u);
    const GroupRecord& a = read.records[0];
    EXPECT_EQ(a.line, 3);
    EXPECT_STREQ(groupFileName(a), "t.txt");
    EXPECT_STREQ(treeGroupName(a.tree), "A");
    // A continued line is numbered by its last physical line; a value moved into a table
    // keeps its own line.
    EXPECT_EQ(dumpTree(a.tree, true), "K@6{xy@6 z@7}");
    EXPECT_EQ(read.records[1].line, 8);
}

// With 31 records the capacity is already 64, while a single record leaves the array at 32.
TEST_F(TextReaderTest, OutputArrayKeepsRoomForOneMore) {
    std::string text = "GAME OBJECT\n";
    for (int i = 0; i < 31; ++i)
        text += "[G" + std::to_string(i) + "]\n  K\n";
    TextRead read = readTrees(text);
    EXPECT_EQ(read.records.count(), 31u);
    EXPECT_EQ(read.records.capacity(), 64u);
    EXPECT_EQ(readTrees("GAME OBJECT\n[G]\n  K\n").records.capacity(), 32u);
}

TEST_F(TextReaderTest, TypesModeReadsOnlyTheTypeLine) {
    struct TypesCase {
        const char* text;
        uint32_t abstractType;
        uint32_t concreteType;
    };
    // ReadTypes reads only the first meaningful line. Later errors go unseen, a header first
    // leaves both types at 0, GAME:OBJECT is not understood, OBJECT alone sets only the abstract
    // part, and empty text gives 0 for both.
    const TypesCase cases[] = {
        {"GAME OBJECT\n[G]\n", 1, 3}, // the missing properties are never read
        {"\n# c\nMENU INSTANCES\n  bad\n[", 2, 9},
        {"[G]\n  GAME OBJECT\n", 0, 0},
        {"GAME:OBJECT\n", 0, 0},
        {"OBJECT\n", 1, 0},
        {"", 0, 0},
    };
    for (const TypesCase& c : cases) {
        SCOPED_TRACE(c.text);
        TempDir dir;
        std::string path = dir.write("t.txt", c.text);
        // Both outputs start at 99, so a case expecting 0 proves the reader wrote them.
        uint32_t abstractType = 99;
        uint32_t concreteType = 99;
        readTextDefinitions(path.c_str(), "t.txt", ReadTypes, &abstractType, &concreteType, {});
        EXPECT_EQ(abstractType, c.abstractType);
        EXPECT_EQ(concreteType, c.concreteType);
    }
}

// ---------------------------------------------------------------------------------------
// Mistakes

struct FaultCase {
    const char* rule;
    const char* text;
    const char* message; // the report after its first line
};

// readFault gives the report after its first line. The blamed line is the one holding the mistake,
// or, for a header with nothing under it, the line where the reader found out: the next header or
// the last line read, even when that line is a comment. A block key needs a deeper next line, and
// a value or bare key may not be followed by one.
TEST_F(TextReaderTest, MistakesAreFatalWithFileAndLine) {
    const FaultCase cases[] = {
        {"second colon in a value", "GAME OBJECT\n[G]\n  K: a:b\n",
         "t.txt,3: Value string extraction error\nhint: a colon inside a value is written \\:\n"},
        {"two colons after the key", "GAME OBJECT\n[G]\n  K:: b\n",
         "t.txt,3: Value string extraction error\nhint: a colon inside a value is written \\:\n"},
        {"colon after blanks", "GAME OBJECT\n[G]\n  K:  :\n",
         "t.txt,3: Value string extraction error\nhint: a colon inside a value is written \\:\n"},
        {"line beginning with a colon", "GAME OBJECT\n[G]\n  : v\n",
         "t.txt,3: Property string extraction error\n"},
        {"trailing characters", "GAME OBJECT\n[G] x\n  K\n",
         "t.txt,2: Trailing characters after group name\n"},
        {"missing closing bracket", "GAME OBJECT\n[G [x]\n  K\n",
         "t.txt,2: Range made of characters \"[]\" unterminated\n"},
        {"no opening bracket", "GAME OBJECT\nG\n  K\n",
         "t.txt,2: Expected group name line to begin with an opening bracket\n"},
        {"empty name", "GAME OBJECT\n\n[]\n  K\n", "t.txt,3: Invalid range\n"},
        {"indented first line", "\n  GAME OBJECT\n", "t.txt,2: Indentation error\n"},
        {"indented line before any group", "GAME OBJECT\n  K: 1\n", "t.txt,2: Indentation error\n"},
        {"header followed by a header", "GAME OBJECT\n[A]\n[B]\n  K\n",
         "t.txt,3: Insufficient information for A\n"},
        {"header at the end of the file", "GAME OBJECT\n[A]\n  K\n[B]\n",
         "t.txt,4: Insufficient information for B\n"},
        {"numbered with the last line read", "GAME OBJECT\n[B]\n\n# c",
         "t.txt,4: Insufficient information for B\n"},
        {"concrete type mismatch", "MENU OBJECT\n[M]\n  ACTOR\n",
         "t.txt,3: Concrete type mismatch\n"},
        {"abstract type mismatch", "MENU OBJECT\n[M]\n  MENU INSTANCE\n",
         "t.txt,3: Abstract type mismatch\n"},
        {"abstract type still missing", "[M]\n  MENU\n", "t.txt,2: Missing type information\n"},
        {"concrete type still missing", "OBJECT\n[M]\n  OBJECTS\n",
         "t.txt,3: Missing type information\n"},
        {"property line where types are needed", "MENU\n[M]\n  SIZE: (3x4)\n",
         "t.txt,3: Failed to interpret SIZE: as abstract type\n"},
        {"excess token in a group type line", "[M]\n  OBJECT GAME\n",
         "t.txt,2: Excess token GAME\n"},
        {"block key followed by a sibling", "GAME OBJECT\n[G]\n    A:\n    B: 1\n",
         "t.txt,4: Indentation error\n"},
        {"bare key followed by a deeper line", "GAME OBJECT\n[G]\n    A\n        B: 1\n",
         "t.txt,4: Indentation error\n"},
        {"value followed by a deeper line", "GAME OBJECT\n[G]\n    A: 1\n        B\n",
         "t.txt,4: Indentation error\n"},
        {"block key ending a group", "GAME OBJECT\n[G]\n  K: 1\n    \n  A:\n[H]\n  K\n",
         "t.txt,5: Unaccessed element \"A\" in parsed data\n"},
        {"block key ending a deeper block", "GAME OBJECT\n[G]\n  A:\n    B:\n  C\n",
         "t.txt,5: Indentation error\n"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(readFault(c.text), c.message);
    }
}

// The report names the resolved path that was passed in, not the short display name. This holds
// both when the file does not exist and when the path is a directory.
TEST_F(TextReaderTest, UnopenableFileNamesTheResolvedPath) {
    TempDir dir;
    std::string path = dir.path() + "/absent.txt";
    uint32_t a = 0;
    uint32_t c = 0;
    auto report = captureFatal(
        [&] { readTextDefinitions(path.c_str(), "absent.txt", ReadTypes, &a, &c, {}); });
    ASSERT_TRUE(report);
    EXPECT_EQ(reportMessage(*report), "Failure to open file in path " + path + "\n");
    report = captureFatal(
        [&] { readTextDefinitions(dir.path().c_str(), "dir", ReadTypes, &a, &c, {}); });
    ASSERT_TRUE(report);
    EXPECT_EQ(reportMessage(*report), "Failure to open file in path " + dir.path() + "\n");
}

// With ReadObjects, interpreter errors put the group's name after the file and line, as t.txt,4:
// G:. A value that was never read is reported at its own line, 4, without a group name.
TEST_F(TextReaderTest, ObjectsModeReportsInterpreterErrorsWithTheGroup) {
    const FaultCase cases[] = {
        {"unknown key", "GAME OBJECT\n[G]\n  FILES: a.txt\n  BOGUS: 1\n",
         "t.txt,4: G: Failed to interpret BOGUS\n"},
        {"key without value", "GAME OBJECT\n[G]\n  FILES\n", "t.txt,3: G: Missing property\n"},
        {"property left unread", "GAME OBJECT\n[G]\n  FILES:\n    a.txt: b\n[H]\n  FILES: c\n",
         "t.txt,4: Unaccessed element \"b\" in parsed data\n"},
        {"type that cannot be an object", "TEST OBJECT\n[T]\n  K\n",
         "t.txt,2: T: (No further explanation)\n"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(readFault(c.text, ReadObjects), c.message);
    }
}

} // namespace
} // namespace qm::test
