#pragma once
// Runs engine code that is expected to end in a fatal report, without ending the test
// process: the terminator is replaced by one that throws, and the report written to
// standard error is returned. Use EXPECT_EXIT instead when the fatal path runs inside a
// Lua call (LuaJIT's pcall would catch the exception) or to check the real exit status.
#include <functional>
#include <optional>
#include <string>

namespace qm::test {

// The report text, or nullopt when the work completed without a fatal report.
std::optional<std::string> captureFatal(const std::function<void()>& work);

// Resets the error state between tests (frames left open by an aborted run, hooks).
void resetErrorState();

} // namespace qm::test
