#pragma once
// The fatal report that a raise outside any recovery frame prints, built from the
// location the error state recorded for the last raise, so tests compare whole reports.
#include <string>

#include "core/error.h"

namespace qm::test {

// "ERROR tag:line\n" followed by the message and a newline when there is one.
inline std::string lastRaiseReport(const char* message) {
    const ErrorState& s = errorState();
    std::string report =
        "ERROR " + std::string(s.lastTag) + ":" + std::to_string(s.lastLine) + "\n";
    if (message) report += std::string(message) + "\n";
    return report;
}

} // namespace qm::test
