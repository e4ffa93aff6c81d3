#include "support/fatal.h"

#include <gtest/gtest.h>

#include "core/error.h"

namespace qm::test {
namespace {

struct FatalExit {
    int status;
};

} // namespace

void resetErrorState() {
    ErrorState& s = errorState();
    s.depth = 0;
    s.unwindClass = 0;
    s.exitHook = nullptr;
    s.terminator = nullptr;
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
        EXPECT_EQ(exit.status, 1);
    }
    if (!report) testing::internal::GetCapturedStderr();
    s.terminator = saved;
    s.depth = 0;
    s.unwindClass = 0;
    return report;
}

} // namespace qm::test
