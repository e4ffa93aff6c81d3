/*
 * Runs test work under error handling: attempt reports a nonzero frame class with the latest
 * message, fatalMessage keeps a captured fatal report minus its first line, and ScratchTest frees
 * scratch buffers after each test.
 */
#include "defs/value_fixture.h"

#include "core/error.h"
#include "core/text_buffer.h"
#include "support/fatal.h"

namespace qm::test {

void ScratchTest::TearDown() {
    scratchBuffersDestroy();
}

Outcome attempt(const std::function<void()>& work, uint32_t mask) {
    int cls = tryFrame(mask, nullptr, work);
    if (cls == 0) return {};
    return {cls, latestMessage()};
}

std::optional<std::string> fatalMessage(const std::function<void()>& work) {
    std::optional<std::string> report = captureFatal(work);
    if (!report) return std::nullopt;
    std::size_t newline = report->find('\n');
    // A report with no newline is only its location line, so its message is empty.
    std::string message = newline == std::string::npos ? "" : report->substr(newline + 1);
    if (!message.empty() && message.back() == '\n') message.pop_back();
    return message;
}

} // namespace qm::test
