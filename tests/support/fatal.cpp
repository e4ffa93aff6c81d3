/*
 * Helpers for testing the engine's fatal-error path. captureFatal swaps the error state's
 * terminator for one that throws FatalExit, and captures standard error while the work runs.
 * FrameDepthCheck is a gtest listener that fails any test ending with recovery frames open.
 * fatalReportAt builds the expected report by finding the unit's tag and the snippet's line in the
 * source file itself.
 */
#include "support/fatal.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "core/error.h"

namespace qm::test {
namespace {

// Carries the terminator's exit status out as an exception. Only captureFatal catches it.
struct FatalExit {
    int status;
};

// Every recovery frame closes however it is left, so a test that ends with a frame open has
// found a leak. The depth is put back afterwards so that the next test starts clean.
class FrameDepthCheck : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override {
        int depth = frameDepth();
        if (depth == 0) return;
        ADD_FAILURE() << "the test ended with " << depth << " recovery frame(s) open";
        // Set straight back to 0, so the tests that follow are not blamed for this leak.
        errorState().depth = 0;
    }
};

} // namespace

void resetErrorState() {
    ErrorState& s = errorState();
    s.unwindClass = 0;
    s.exitHook = nullptr;
    s.terminator = nullptr;
}

void installFrameDepthCheck() {
    testing::UnitTest::GetInstance()->listeners().Append(new FrameDepthCheck);
}

std::optional<std::string> captureFatal(const std::function<void()>& work) {
    ErrorState& s = errorState();
    Terminator saved = s.terminator;
    s.terminator = [](int status) { throw FatalExit{status}; };
    testing::internal::CaptureStderr();
    std::optional<std::string> report;
    try {
        work();
    } catch (const FatalExit& exit) {
        report = testing::internal::GetCapturedStderr();
        // A fatal report must end with status 1.
        EXPECT_EQ(exit.status, 1);
    }
    // Every CaptureStderr must be paired with a GetCapturedStderr. When the work finished
    // normally, the captured output is read and discarded.
    if (!report) testing::internal::GetCapturedStderr();
    s.terminator = saved;
    return report;
}

std::string fatalReportAt(const std::string& source, const std::string& snippet,
                          const std::string& message) {
    std::ifstream file(std::string(QM_SOURCE_DIR) + "/" + source);
    // The tag is 15 uppercase hex digits, and only the first definition in the file is used.
    const std::regex tagDefinition(R"re(kSourceTag\s*=\s*"([0-9A-F]{15})")re");
    std::string text, tag;
    int line = 0, found = 0, matches = 0;
    while (std::getline(file, text)) {
        ++line;
        std::smatch match;
        if (tag.empty() && std::regex_search(text, match, tagDefinition)) tag = match[1];
        // Counts every line that holds the snippet, and found keeps the last one. The expectation
        // below requires exactly one match, so the line number is unambiguous.
        if (text.find(snippet) != std::string::npos) {
            found = line;
            ++matches;
        }
    }
    EXPECT_FALSE(tag.empty()) << source << " has no tag";
    EXPECT_EQ(matches, 1) << source << " should hold \"" << snippet << "\" once";
    return "ERROR " + tag + ":" + std::to_string(found) + "\n" +
           (message.empty() ? "" : message + "\n");
}

} // namespace qm::test
