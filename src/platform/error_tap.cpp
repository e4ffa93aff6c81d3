/*
 * Copies everything written through the C library's standard error stream into memory while still
 * sending it to descriptor 2. tapStandardError swaps stderr for an unbuffered cookie stream, and
 * that stream's write function appends each write to a tail capped at 64 KiB. tappedSince reads
 * back from this tail.
 */
#include "platform/error_tap.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace qm::platform {
namespace {

constexpr size_t kKeptBytes = 64 * 1024;

std::string& kept() {
    static std::string bytes; // the tail written through the tap
    return bytes;
}

// The write is retried after EINTR and given up on other errors, but the bytes are kept anyway and
// the full size is reported, so the stream never sees a failure.
ssize_t writeThrough(void*, const char* bytes, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t wrote = write(STDERR_FILENO, bytes + done, size - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) break;
        done += static_cast<size_t>(wrote);
    }
    std::string& tail = kept();
    tail.append(bytes, size);
    // Only the newest bytes stay: a 70000-byte tail loses its first 4464 bytes, leaving 65536.
    if (tail.size() > kKeptBytes) tail.erase(0, tail.size() - kKeptBytes);
    return static_cast<ssize_t>(size);
}

} // namespace

bool tapStandardError() {
    static bool tapped = false;
    if (tapped) return true;
    cookie_io_functions_t functions{};
    functions.write = writeThrough;
    FILE* stream = fopencookie(nullptr, "w", functions);
    if (!stream) return false;
    setvbuf(stream, nullptr, _IONBF, 0);
    // The old stream is flushed first, so nothing buffered in it is lost or written out of order.
    std::fflush(stderr);
    // The C library lets its standard streams be replaced by assignment.
    stderr = stream;
    tapped = true;
    return true;
}

std::string tappedSince(const std::string& prefix) {
    const std::string& tail = kept();
    // rfind finds the last line starting with prefix, and the + 1 skips its newline. Failing that,
    // the tail itself may begin with the prefix.
    size_t at = tail.rfind("\n" + prefix);
    if (at != std::string::npos) return tail.substr(at + 1);
    return tail.compare(0, prefix.size(), prefix) == 0 ? tail : "";
}

} // namespace qm::platform
