#pragma once
// Running value interpreters in tests: the class and message of the error a piece of work
// raises inside a recovery frame, and the message of a fatal report.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qm::test {

struct Outcome {
    int cls = 0;         // 0 when the work completed
    std::string message; // the latest message when it did not

    bool operator==(const Outcome&) const = default;
};

// Interpreters create the scratch buffers on first use; tests release them afterwards, so
// that tests which create the buffers themselves find them absent.
class ScratchTest : public ::testing::Test {
  protected:
    void TearDown() override;
};

// Runs work in a frame with the given suppression mask.
Outcome attempt(const std::function<void()>& work, uint32_t mask = 0);

inline Outcome ok() {
    return {};
}
inline Outcome recoverable(std::string message) {
    return {2, std::move(message)};
}
inline Outcome warning(std::string message) {
    return {4, std::move(message)};
}

// The message of the fatal report the work ends in (the report without its location line
// and trailing newline), or nullopt when it completes.
std::optional<std::string> fatalMessage(const std::function<void()>& work);

} // namespace qm::test
