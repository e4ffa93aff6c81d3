#include "core/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <regex>
#include <string>

#include "core/error.h"
#include "core/report_text.h"
#include "support/fatal.h"

namespace {

constexpr qm::SourceTag kSourceTag = "334A33B68D24A10";
// The location a caller claims; the report must name it, not the memory unit.
constexpr qm::SourceTag kCallerTag = "0123456789ABCDE";
constexpr unsigned kCallerLine = 77;

std::string callerMessage(qm::SourceTag tag, unsigned line) {
    return "Call from " + std::string(tag) + ":" + std::to_string(line);
}

TEST(TrackedMemory, FaultsReportFromTheMemoryUnitAndNameTheCaller) {
    void* absent = nullptr;
    void* block = qm::trackedAlloc(16, kCallerTag, kCallerLine);
    struct Case {
        const char* name;
        std::function<void()> work;
    } const cases[] = {
        {"zero-size allocation", [] { qm::trackedAlloc(0, kCallerTag, kCallerLine); }},
        {"null release", [] { qm::trackedFree(nullptr, kCallerTag, kCallerLine); }},
        {"resize of a null block to 0",
         [&] { qm::trackedResize(&absent, 0, 8, kCallerTag, kCallerLine); }},
        {"resize whose size overflows",
         [&] { qm::trackedResize(&block, SIZE_MAX, 2, kCallerTag, kCallerLine); }},
    };
    std::string memoryTag;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto report = qm::test::captureFatal(c.work);
        ASSERT_TRUE(report);
        const char* raisedBy = qm::errorState().lastTag;
        EXPECT_TRUE(std::regex_match(raisedBy, std::regex("[0-9A-F]{15}")));
        EXPECT_STRNE(raisedBy, kCallerTag);
        // Every fault is raised from the same unit, whoever called.
        if (memoryTag.empty()) memoryTag = raisedBy;
        EXPECT_EQ(raisedBy, memoryTag);
        EXPECT_EQ(*report,
                  qm::test::lastRaiseReport(callerMessage(kCallerTag, kCallerLine).c_str()));
    }
    qm::trackedFree(block, kCallerTag, kCallerLine);
}

TEST(TrackedMemory, MacrosPassThisUnitsTagAndLine) {
    unsigned line = 0;
    auto report = qm::test::captureFatal([&] {
        line = __LINE__ + 1;
        TRACKED_FREE(nullptr);
    });
    ASSERT_TRUE(report);
    EXPECT_EQ(*report, qm::test::lastRaiseReport(callerMessage(kSourceTag, line).c_str()));
}

TEST(TrackedMemory, ResizeKeepsContentsAndResizeToZeroReleases) {
    char* block = static_cast<char*>(TRACKED_ALLOC(4));
    std::memcpy(block, "abc", 4);
    TRACKED_RESIZE(&block, 1000, 2);
    EXPECT_STREQ(block, "abc");
    // Releasing through a zero count is checked by the sanitizer build for leaks.
    TRACKED_RESIZE(&block, 0, 2);
    EXPECT_EQ(block, nullptr);
}

// The live count follows every allocation, resize and release, whatever the allocator
// rounds sizes up to.
TEST(TrackedMemory, LiveBytesReturnToTheirLevelWhenBlocksAreReleased) {
    const std::size_t before = qm::trackedLiveBytes();
    char* a = static_cast<char*>(TRACKED_ALLOC(100));
    EXPECT_GE(qm::trackedLiveBytes(), before + 100);
    char* b = static_cast<char*>(TRACKED_ALLOC(7));
    TRACKED_RESIZE(&a, 5000, 2);
    EXPECT_GE(qm::trackedLiveBytes(), before + 10000 + 7);
    TRACKED_RESIZE(&a, 3, 1);
    TRACKED_FREE(a);
    TRACKED_FREE(b);
    EXPECT_EQ(qm::trackedLiveBytes(), before);
}

// A failed new goes through the fatal path like every other allocation, never as an
// escaping std::bad_alloc (which a Lua call would swallow as "C++ exception").
TEST(TrackedMemory, AFailedNewIsTheFatalReport) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's operator new reports its own failure";
#else
    EXPECT_EXIT(
        {
            qm::installNewHandler();
            volatile std::size_t huge = SIZE_MAX / 4;
            char* block = new char[huge];
            std::printf("allocated %p\n", static_cast<void*>(block));
        },
        ::testing::ExitedWithCode(1), "\nCall from operator new:0\n");
#endif
}

} // namespace
