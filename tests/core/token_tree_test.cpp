/*
 * Tests parseTokenTree, which turns a character range into a tree of lists, leaves and quoted
 * literal groups. The helper render prints a tree in compact form so it can be compared as a
 * string. Cases cover nesting, sub-ranges, child-array growth and inverted ranges. Malformed
 * parentheses raise recoverable errors, which are caught by tryFrame. Each tree is released with
 * tokenTreeDestroy, after which it reads as TOKEN_NONE.
 */
#include "core/token_tree.h"

#include <gtest/gtest.h>

#include <string>

#include "core/error.h"
#include "core/report_text.h"
#include "support/fatal.h"

namespace {

// Lists as [a, b], leaves in double quotes.
std::string render(const qm::TokenTree& node) {
    // A none node or a leaf returns at once; only lists fall through to the loop below.
    switch (node.kind) {
    case qm::TOKEN_NONE:
        return "none";
    case qm::TOKEN_LEAF:
        return '"' + std::string(node.leaf) + '"';
    case qm::TOKEN_LIST:
        break;
    }
    std::string text = "[";
    for (std::uint32_t i = 0; i < node.count; ++i) {
        if (i > 0) text += ", ";
        text += render(node.children[i]);
    }
    return text + "]";
}

struct ParseCase {
    std::string text;
    std::size_t start, end; // end npos: the whole text
    const char* expected;
};

TEST(ParseTokenTree, BuildsListsLeavesAndLiteralGroups) {
    // The top node is a list even for empty text, so "" renders as [] and "()" as [[]]. '( starts
    // a literal group whose inner text, nested parentheses included, becomes a single leaf, as in
    // "h (i)". A quote not followed by ( stays in its word, as in it's.
    const ParseCase cases[] = {
        {"A (B C) '(D E)", 0, std::string::npos, R"~(["A", ["B", "C"], "D E"])~"},
        {"()", 0, std::string::npos, "[[]]"},
        {"", 0, std::string::npos, "[]"},
        {"   ", 0, std::string::npos, "[]"},
        {"A(B)", 0, std::string::npos, R"~(["A", ["B"]])~"},
        {"x'(y  z) w", 0, std::string::npos, R"~(["x", "y  z", "w"])~"},
        {"'()", 0, std::string::npos, R"~([""])~"},
        {"it's (a)", 0, std::string::npos, R"~(["it's", ["a"]])~"},
        {"(a (b (c))) d", 0, std::string::npos, R"~([["a", ["b", ["c"]]], "d"])~"},
        {"f (g '(h (i)) j)", 0, std::string::npos, R"~(["f", ["g", "h (i)", "j"]])~"},
        {"skip (a b) tail", 5, 10, R"~([["a", "b"]])~"},
        {"one two three", 0, 7, R"~(["one", "two"])~"},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        // npos stands for the whole text. Otherwise the half-open range [start,end) is parsed, so
        // 5 to 10 of "skip (a b) tail" covers just "(a b)".
        std::size_t end = c.end == std::string::npos ? text.size() : c.end;
        qm::TokenTree tree = qm::parseTokenTree(text.data(), c.start, end);
        EXPECT_EQ(render(tree), c.expected);
        qm::tokenTreeDestroy(tree);
        // tokenTreeDestroy takes the tree by reference and leaves it as TOKEN_NONE.
        EXPECT_EQ(tree.kind, qm::TOKEN_NONE);
    }
}

TEST(ParseTokenTree, ListsDoubleBeyondEightChildren) {
    // Child capacity grows 8 to 16 to 32. The ten top items need 16, and the inner list of
    // eighteen numbers, 10 through 27, needs 32.
    std::string text = "1 2 3 4 5 6 7 8 9 (10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27)";
    qm::TokenTree tree = qm::parseTokenTree(text.data(), 0, text.size());
    ASSERT_EQ(tree.count, 10u);
    EXPECT_EQ(tree.capacity, 16u);
    EXPECT_EQ(tree.children[9].count, 18u);
    EXPECT_EQ(tree.children[9].capacity, 32u);
    EXPECT_STREQ(tree.children[9].children[17].leaf, "27");
    qm::tokenTreeDestroy(tree);
}

TEST(ParseTokenTree, InvertedRangeIsANoneNodeThatCannotBeFreed) {
    std::string text = "abc";
    qm::TokenTree tree = qm::parseTokenTree(text.data(), 2, 1);
    // An inverted range yields a none node, and passing that node to tokenTreeDestroy is fatal
    // without a message.
    EXPECT_EQ(tree.kind, qm::TOKEN_NONE);
    auto report = qm::test::captureFatal([&] { qm::tokenTreeDestroy(tree); });
    ASSERT_TRUE(report);
    EXPECT_EQ(*report, qm::test::lastRaiseReport(nullptr));
}

// The sanitizer build also checks that the partly built trees are released.
TEST(ParseTokenTree, MalformedTextIsRecoverable) {
    struct Case {
        std::string text;
        const char* message;
    } const cases[] = {
        {"A ) B", "Unexpected closing parentheses"},
        {"(a (b c)) x )", "Unexpected closing parentheses"},
        {"A (B", "Range made of characters \"()\" unterminated"},
        {"a (b) c (d (e)", "Range made of characters \"()\" unterminated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        // tryFrame returns the class of the error raised inside; latestMessage then holds its
        // text.
        int cls =
            qm::tryFrame(0, nullptr, [&] { qm::parseTokenTree(text.data(), 0, text.size()); });
        EXPECT_EQ(cls, qm::ERROR_RECOVERABLE);
        EXPECT_STREQ(qm::latestMessage(), c.message);
    }
}

} // namespace
