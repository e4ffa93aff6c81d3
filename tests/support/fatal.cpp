#include "support/fatal.h"

#include <gtest/gtest.h>

#include "core/engine_state.h"

namespace qm::test {
namespace {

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
        engine().errors.depth = 0;
    }
};

} // namespace

void resetErrorState() {
    ErrorState& s = engine().errors;
    s.unwindClass = 0;
    s.exitHook = nullptr;
    s.terminator = nullptr;
}

void installFrameDepthCheck() {
    testing::UnitTest::GetInstance()->listeners().Append(new FrameDepthCheck);
}

std::optional<std::string> captureFatal(const std::function<void()>& work) {
    ErrorState& s = engine().errors;
    Terminator saved = s.terminator;
    s.terminator = [](int status) { throw FatalExit{status}; };
    testing::internal::CaptureStderr();
    std::optional<std::string> report;
    try {
        work();
    } catch (const FatalExit& exit) {
        report = testing::internal::GetCapturedStderr();
        EXPECT_EQ(exit.status, 1);
    }
    if (!report) testing::internal::GetCapturedStderr();
    s.terminator = saved;
    return report;
}

} // namespace qm::test
