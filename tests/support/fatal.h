#pragma once
// Runs engine code that is expected to end in a fatal report, without ending the test
// process: the terminator is replaced by one that throws, and the report written to
// standard error is returned. The frames that exception leaves close on the way out, so the
// depth is back to what it was before the work. Use EXPECT_EXIT instead when the fatal path
// runs inside a Lua call (LuaJIT's pcall would catch the exception) or to check the real
// exit status.
#include <functional>
#include <optional>
#include <string>

namespace qm::test {

// The report text, or nullopt when the work completed without a fatal report.
std::optional<std::string> captureFatal(const std::function<void()>& work);

// Resets the error state between tests (hooks, terminator, a stray unwind class). The frame
// depth is left alone: frames close themselves, and a test that ends with one open fails
// (see installFrameDepthCheck).
void resetErrorState();

// Makes every test check the recovery-frame depth it ends with: anything but 0 is a
// failure of that test. Installed once by the test program's main.
void installFrameDepthCheck();

// The whole report of a fatal error raised outside any frame at the one line of source (a
// path under src/) that holds snippet: "ERROR <the unit's tag>:<that line>\n", then the
// message and a line feed unless it is empty. A test that compares a report with it pins
// down which check fired, not only that one did.
std::string fatalReportAt(const std::string& source, const std::string& snippet,
                          const std::string& message = "");

} // namespace qm::test
