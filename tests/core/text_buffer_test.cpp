/*
 * Tests the growable text buffer. A case table checks where appendText places text and how it
 * grows the block. Other tests cover the pair of process-wide scratch buffers with their create,
 * destroy and ensure calls. Test buffers are built directly with TRACKED_ALLOC and released with
 * freeText. The scratch fixture wraps each test in create and destroy, because a second create is
 * fatal.
 */
#include "core/text_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/memory.h"
#include "core/report_text.h"
#include "support/fatal.h"

namespace {

// This value must be fifteen uppercase hex digits and differ from every other unit's tag, as the
// source tag test checks.
constexpr qm::SourceTag kSourceTag = "F222B7A59C81EE5";

using namespace std::string_literals;

// A buffer holding exactly the given bytes (embedded terminators included) in a block of
// the given capacity; an empty initial with capacity 0 is an absent buffer.
qm::TextBuffer makeBuffer(const std::string& bytes, std::size_t capacity) {
    qm::TextBuffer buffer;
    if (capacity == 0) return buffer;
    buffer.data = static_cast<char*>(TRACKED_ALLOC(capacity));
    // Filling with 'z' first means any byte appendText fails to write shows up in the compared
    // bytes instead of looking like a zero terminator.
    std::memset(buffer.data, 'z', capacity);
    std::memcpy(buffer.data, bytes.data(), bytes.size());
    buffer.capacity = capacity;
    return buffer;
}

// ---------------------------------------------------------------------------------------
// appendText

struct AppendCase {
    const char* name;
    std::string initial;  // bytes already in the buffer
    std::size_t capacity; // 0: no buffer yet
    const char* text;
    // With gap 0 the text overwrites the existing terminator and extends the string; with gap 1
    // the terminator is kept and a new string starts after it. For "ab\0", gap 0 gives start 2 and
    // gap 1 gives start 3.
    std::size_t gap;
    // This is the index of the string being extended, so start is offset plus that string's length
    // plus gap. For "cd" at offset 3 with gap 0, start is 5.
    std::size_t offset;
    // When set, growth goes to exactly the needed size instead of double it.
    bool exact;
    std::size_t returned; // index past the written terminator
    std::size_t start;    // where the text went
    std::size_t newCapacity;
    std::string bytes; // the buffer's first `returned` bytes afterwards
};

// The need is start plus the text length plus 1. With "ab\0" at capacity 4, gap 1 and "cd": start
// is 3 and the need is 6, so capacity grows to 12, or to 6 when exact. At capacity 6 the text fits
// and nothing grows. An absent buffer ignores gap and offset, so "abc" needs 4 and grows to 8.
TEST(AppendText, PlacesTextAndGrowsByTheRule) {
    const AppendCase cases[] = {
        {"absent buffer", "", 0, "abc", 0, 0, false, 4, 0, 8, "abc\0"s},
        {"absent buffer, exact", "", 0, "abc", 0, 0, true, 4, 0, 4, "abc\0"s},
        {"absent buffer ignores gap and offset", "", 0, "abc", 1, 5, false, 4, 0, 8, "abc\0"s},
        {"gap 0 extends the string", "ab\0"s, 8, "cd", 0, 0, false, 5, 2, 8, "abcd\0"s},
        {"gap 1 starts a new string", "ab\0"s, 8, "cd", 1, 0, false, 6, 3, 8, "ab\0cd\0"s},
        {"exactly fitting needs no growth", "ab\0"s, 6, "cd", 1, 0, false, 6, 3, 6, "ab\0cd\0"s},
        {"growth doubles the need", "ab\0"s, 4, "cd", 1, 0, false, 6, 3, 12, "ab\0cd\0"s},
        {"exact growth", "ab\0"s, 4, "cd", 1, 0, true, 6, 3, 6, "ab\0cd\0"s},
        {"offset addresses a pooled string", "ab\0cd\0"s, 8, "e", 0, 3, false, 7, 5, 8,
         "ab\0cde\0"s},
        {"empty text", "ab\0"s, 8, "", 1, 0, false, 4, 3, 8, "ab\0\0"s},
    };
    for (const AppendCase& c : cases) {
        SCOPED_TRACE(c.name);
        qm::TextBuffer buffer = makeBuffer(c.initial, c.capacity);
        // The SIZE_MAX sentinel shows that appendText wrote the start output in every case,
        // including the case where start is 0.
        std::size_t start = SIZE_MAX;
        std::size_t returned = qm::appendText(buffer, c.text, c.gap, c.offset, &start, c.exact);
        EXPECT_EQ(returned, c.returned);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(buffer.capacity, c.newCapacity);
        ASSERT_NE(buffer.data, nullptr);
        EXPECT_EQ(std::string(buffer.data, returned), c.bytes);
        qm::freeText(buffer);
    }
}

TEST(AppendText, StartOutputIsOptional) {
    qm::TextBuffer buffer;
    // Each return is one past the terminator. "games/" returns 7. "demo" then starts at 6, over
    // that terminator, and returns 11; "/main.txt" starts at 10 and returns 20.
    EXPECT_EQ(qm::appendText(buffer, "games/", 0, 0), 7u);
    EXPECT_EQ(qm::appendText(buffer, "demo", 0, 0), 11u);
    EXPECT_EQ(qm::appendText(buffer, "/main.txt", 0, 0), 20u);
    EXPECT_STREQ(buffer.data, "games/demo/main.txt");
    qm::freeText(buffer);
}

TEST(AppendText, TextFromTheBufferItselfSurvivesGrowth) {
    qm::TextBuffer buffer = makeBuffer("abc\0"s, 4);
    std::size_t start = 0;
    // The text points into the very block that growth replaces. Start is 4 and the need is 8, so
    // capacity doubles to 16. The expected bytes show the source was still read correctly.
    EXPECT_EQ(qm::appendText(buffer, buffer.data, 1, 0, &start), 8u);
    EXPECT_EQ(buffer.capacity, 16u);
    EXPECT_EQ(std::string(buffer.data, 8), "abc\0abc\0"s);
    qm::freeText(buffer);
}

// ---------------------------------------------------------------------------------------
// Scratch buffers

class ScratchBuffers : public ::testing::Test {
  protected:
    void SetUp() override { qm::scratchBuffersCreate(); }
    void TearDown() override { qm::scratchBuffersDestroy(); }
};

TEST_F(ScratchBuffers, StartWith256BytesHoldingTheEmptyString) {
    for (qm::TextBuffer* buffer : {&qm::scratchText(), &qm::scratchFormat()}) {
        EXPECT_EQ(buffer->capacity, 256u);
        ASSERT_NE(buffer->data, nullptr);
        EXPECT_STREQ(buffer->data, "");
    }
    EXPECT_EQ(qm::scratchBuffers().formatLength, 0u);
}

TEST_F(ScratchBuffers, CreatingThemTwiceIsFatalWithoutMessage) {
    auto report = qm::test::captureFatal([] { qm::scratchBuffersCreate(); });
    ASSERT_TRUE(report);
    // The report equals the one a raise with a null message produces, so the second create exits
    // fatally with no text.
    EXPECT_EQ(*report, qm::test::lastRaiseReport(nullptr));
}

TEST_F(ScratchBuffers, DestroyingLeavesThemAbsent) {
    qm::scratchBuffersDestroy();
    for (qm::TextBuffer* buffer : {&qm::scratchText(), &qm::scratchFormat()}) {
        EXPECT_EQ(buffer->data, nullptr);
        EXPECT_EQ(buffer->capacity, 0u);
    }
    // They can be created again, as a later start-up would.
    qm::scratchBuffersCreate();
    EXPECT_EQ(qm::scratchText().capacity, 256u);
}

TEST_F(ScratchBuffers, EnsureReplacesWithThePowerOfTwoNotBelowTheSize) {
    const std::pair<std::size_t, std::size_t> sizes[] = {
        {0, 1}, {1, 1}, {2, 2}, {3, 4}, {256, 256}, {257, 512}, {1000, 1024}, {4096, 4096},
    };
    for (const auto& [size, capacity] : sizes) {
        SCOPED_TRACE(size);
        // A nonzero value lets the check below show that ensuring resets formatLength. Both calls
        // run, so the test cannot tell which one resets it.
        qm::scratchBuffers().formatLength = 7;
        qm::ensureScratchText(size);
        qm::ensureScratchFormat(size);
        for (qm::TextBuffer* buffer : {&qm::scratchText(), &qm::scratchFormat()}) {
            EXPECT_EQ(buffer->capacity, capacity);
            EXPECT_EQ(buffer->data[0], '\0');
        }
        EXPECT_EQ(qm::scratchBuffers().formatLength, 0u);
    }
}

TEST_F(ScratchBuffers, EnsureDropsTheContents) {
    std::strcpy(qm::scratchFormat().data, "kept?");
    qm::ensureScratchFormat(300);
    EXPECT_STREQ(qm::scratchFormat().data, "");
}

TEST_F(ScratchBuffers, SizesAbove2To63AreFatalWithoutMessage) {
    // 2^63 + 1 has no power of two at or above it in a 64-bit size_t, because 2^64 does not fit.
    const std::size_t tooLarge = (std::size_t{1} << 63) + 1;
    for (auto ensure : {qm::ensureScratchText, qm::ensureScratchFormat}) {
        auto report = qm::test::captureFatal([&] { ensure(tooLarge); });
        ASSERT_TRUE(report);
        EXPECT_EQ(*report, qm::test::lastRaiseReport(nullptr));
    }
    // The failed ensure left the text buffer at its original 256 bytes.
    EXPECT_EQ(qm::scratchText().capacity, 256u);
}

} // namespace
