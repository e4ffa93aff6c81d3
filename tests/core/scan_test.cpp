/*
 * Checks the text scanning helpers: word splitting, search for any of a set of characters, bracket
 * matching, range copying and name normalization. Ranges are a start and an end position, and an
 * end of kToTerminator leaves only the terminating zero to stop the scan. Misuse ends in a fatal
 * report, while an unterminated bracket range or an empty name raises a recoverable error that
 * tryFrame catches, with its text in latestMessage. normalizeName writes into the scratch text
 * buffer, so its tests create the scratch buffers before each test and destroy them after.
 */
#include "core/scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/memory.h"
#include "core/report_text.h"
#include "core/text_buffer.h"
#include "support/fatal.h"

namespace {

// TRACKED_FREE in this unit passes this tag as the caller's location.
constexpr qm::SourceTag kSourceTag = "832A08829A063BD";

using namespace std::string_literals;

// With SIZE_MAX as the end position, no end limits the scan, only the terminator.
constexpr std::size_t kToTerminator = SIZE_MAX;

// ---------------------------------------------------------------------------------------
// Words and tokens

struct WordCase {
    const char* text;
    std::size_t end;
    // Size of the output buffer including its terminator: with capacity 4, hello is cut to hel,
    // and the next call continues with lo as a separate word.
    std::size_t capacity;
    std::vector<std::string> words;
};

TEST(NextWord, CollectsWordsAndContinuesCutOnes) {
    const WordCase cases[] = {
        {"  alpha beta\tgamma\n", kToTerminator, 16, {"alpha", "beta", "gamma"}},
        {"  hello world\tx", kToTerminator, 4, {"hel", "lo", "wor", "ld", "x"}},
        {"abc def", 5, 16, {"abc", "d"}},
        {"ab", kToTerminator, 2, {"a", "b"}},
        {" \t\n", kToTerminator, 8, {}},
    };
    for (const WordCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> words;
        char word[16];
        std::size_t position = 0;
        std::size_t wordEnd = 0;
        // nextWord returns false when no word is left and sets wordEnd to where the word stopped,
        // which becomes the next start; the assertion that it moves forward keeps the loop from
        // spinning.
        while (qm::nextWord(c.text, position, c.end, word, c.capacity, &wordEnd)) {
            words.emplace_back(word);
            ASSERT_GT(wordEnd, position);
            position = wordEnd;
        }
        EXPECT_EQ(words, c.words);
    }
}

TEST(NextWord, CapacityBelowTwoIsFatal) {
    char word[1];
    // With capacity 1 there is room only for the terminator, and the call is fatal with a bare
    // report.
    auto report = qm::test::captureFatal([&] { qm::nextWord("abc", 0, 3, word, 1, nullptr); });
    ASSERT_TRUE(report);
    EXPECT_EQ(*report, qm::test::lastRaiseReport(nullptr));
}

TEST(FindAnyOf, FirstOfTheCharactersInTheRange) {
    struct Case {
        std::string text;
        std::size_t start, end;
        int which;
        std::size_t position;
    } const cases[] = {
        {"a(b)c", 0, kToTerminator, 0, 1},      {"a)b(", 0, kToTerminator, 1, 1},
        {"a)b(", 2, kToTerminator, 0, 3},       {"a(b", 0, 1, -1, qm::kNoPosition},
        {"ab\0(c"s, 0, 5, -1, qm::kNoPosition}, {"abc", 0, kToTerminator, -1, qm::kNoPosition},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::size_t position = 42;
        // The return value is the index within "()" of the first character found, and its position
        // is written out; when nothing is found, the result is -1 and the sentinel 42 is replaced
        // by kNoPosition. In "ab\0(c" with end 5, the embedded zero stops the search before the
        // '('.
        EXPECT_EQ(qm::findAnyOf(c.text.c_str(), c.start, c.end, "()", &position), c.which);
        EXPECT_EQ(position, c.position);
    }
}

// ---------------------------------------------------------------------------------------
// Brackets

TEST(FindClosing, MatchesNestedPairs) {
    struct Case {
        const char* text;
        std::size_t open;
        char closing;
        std::size_t expected;
    } const cases[] = {
        {"(a (b) c)", 0, ')', 8},
        {"(a (b) c)", 3, ')', 5},
        {"[[x] [y]] z", 0, ']', 8},
        {"\"ab\" \"c\"", 0, '"', 3}, // equal characters close instead of nesting
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Inner pairs of the same kind are skipped: from 0 in "(a (b) c)" the inner ')' at 5 is
        // passed over and 8 is returned, while from 3 the result is 5.
        EXPECT_EQ(qm::findClosing(c.text, c.open, kToTerminator, c.closing), c.expected);
    }
}

TEST(FindClosing, UnterminatedRangeIsRecoverable) {
    struct Case {
        const char* text;
        std::size_t end;
        char closing;
        const char* message;
    } const cases[] = {
        {"(a (b) c", kToTerminator, ')', "Range made of characters \"()\" unterminated"},
        {"(a) b", 2, ')', "Range made of characters \"()\" unterminated"},
        {"{x", kToTerminator, '}', "Range made of characters \"{}\" unterminated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // tryFrame runs the call inside a recovery frame and returns the error class. The end is
        // exclusive: in "(a) b" with end 2, the ')' at 2 is never examined. The message names the
        // pair derived from the closing character, so '}' gives "{}".
        int cls = qm::tryFrame(0, nullptr, [&] { qm::findClosing(c.text, 0, c.end, c.closing); });
        EXPECT_EQ(cls, qm::ERROR_RECOVERABLE);
        EXPECT_STREQ(qm::latestMessage(), c.message);
    }
}

TEST(FindClosingParenthesis, OpeningMustBeAParenthesis) {
    EXPECT_EQ(qm::findClosingParenthesis("x (y)", 2, kToTerminator), 4u);
    // Position 0 holds 'x', not '(', which makes the call fatal with a message; from 2, the call
    // returns the ')' at 4.
    auto report = qm::test::captureFatal([] { qm::findClosingParenthesis("x (y)", 0, 5); });
    ASSERT_TRUE(report);
    EXPECT_EQ(*report, qm::test::lastRaiseReport("Initial index did not have opening parenthesis"));
}

// ---------------------------------------------------------------------------------------
// Editing and copying

TEST(CopyRange, CopiesUpToTheEndOrATerminator) {
    struct Case {
        std::string text;
        std::size_t start, end;
        const char* expected;
    } const cases[] = {
        {"hello", 1, 4, "ell"},
        {"hello", 0, 5, "hello"},
        {"ab\0cd"s, 0, 5, "ab"},
        {"ab\0cd"s, 2, 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // copyRange returns a tracked allocation holding text from start up to end ("hello" 1..4
        // gives "ell"), stopping early at a zero byte, so "ab\0cd" from 2 gives an empty string.
        char* copy = qm::copyRange(c.text.c_str(), c.start, c.end);
        EXPECT_STREQ(copy, c.expected);
        TRACKED_FREE(copy);
    }
}

TEST(CopyRange, MisuseIsFatal) {
    struct Case {
        const char* text;
        std::size_t start, end;
        const char* message;
    } const cases[] = {
        {"abc", 1, 1, "Invalid range"},
        {"abc", 2, 1, "Invalid range"},
        {nullptr, 0, 3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        // Empty (1..1) and reversed (2..1) ranges report Invalid range, and a null text is fatal
        // without a message.
        auto report = qm::test::captureFatal([&] { qm::copyRange(c.text, c.start, c.end); });
        ASSERT_TRUE(report);
        EXPECT_EQ(*report, qm::test::lastRaiseReport(c.message));
    }
}

// ---------------------------------------------------------------------------------------
// Names

class NormalizeName : public ::testing::Test {
  protected:
    // normalizeName's result lives in the scratch text buffer, so that buffer has to exist for
    // every test here.
    void SetUp() override { qm::scratchBuffersCreate(); }
    void TearDown() override { qm::scratchBuffersDestroy(); }
};

TEST_F(NormalizeName, TrimsAndJoinsTheLastTwoWords) {
    struct Case {
        const char* text;
        const char* expected;
    } const cases[] = {
        {"  my  tiles  ", "my tiles"}, {"a  b  c", "a  b c"}, {"single", "single"},
        {"\ta\t\tb\n", "a b"},         {"x y", "x y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Surrounding whitespace is trimmed and only the gap before the last word shrinks to one
        // space, so "a  b  c" becomes "a  b c". The result is the scratch buffer itself, so the
        // next call overwrites it.
        const char* result = qm::normalizeName(c.text);
        EXPECT_EQ(result, qm::scratchText().data);
        EXPECT_STREQ(result, c.expected);
    }
}

TEST_F(NormalizeName, NothingLeftIsRecoverable) {
    for (const char* text : {"   ", ""}) {
        SCOPED_TRACE(text);
        // Whitespace-only and empty input both raise a recoverable error rather than a fatal one.
        int cls = qm::tryFrame(0, nullptr, [&] { qm::normalizeName(text); });
        EXPECT_EQ(cls, qm::ERROR_RECOVERABLE);
        EXPECT_STREQ(qm::latestMessage(), "Missing token for tileset name");
    }
}

TEST_F(NormalizeName, EnlargesScratchTextForLongNames) {
    const std::string name = std::string(200, 'a') + "   " + std::string(200, 'b');
    // The result needs 402 bytes (200 + 1 + 200 plus the terminator), and the scratch buffer grows
    // to a capacity of 512 to hold it.
    EXPECT_EQ(qm::normalizeName(name.c_str()), std::string(200, 'a') + " " + std::string(200, 'b'));
    EXPECT_EQ(qm::scratchText().capacity, 512u);
}

TEST_F(NormalizeName, WorksOnScratchTextItself) {
    // The input is the scratch buffer itself, so normalizeName has to cope with reading and
    // writing the same memory.
    std::strcpy(qm::scratchText().data, "  one  two   three ");
    EXPECT_STREQ(qm::normalizeName(qm::scratchText().data), "one  two three");
}

} // namespace
