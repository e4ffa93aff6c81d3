#pragma once
// Table-driven checks of fatal misuse: each case must end in the fatal report of its last
// raise, with exactly the given message (null: a report without message).
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

#include "core/report_text.h"
#include "support/fatal.h"

namespace qm::test {

struct FatalCase {
    const char* name;
    std::function<void()> work;
    const char* message; // null for a fatal error without message
};

inline void expectFatalCases(std::initializer_list<FatalCase> cases) {
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto report = captureFatal(c.work);
        ASSERT_TRUE(report) << "no fatal report";
        EXPECT_EQ(*report, lastRaiseReport(c.message));
    }
}

} // namespace qm::test
