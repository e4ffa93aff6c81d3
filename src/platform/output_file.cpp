/*
 * Wraps a C stream so that every call clears errno, checks its result and keeps the first failure
 * through fail. Once a failure is recorded, print, write and flush do nothing, and close reports
 * whether any call failed.
 */
#include "platform/output_file.h"

#include <cerrno>
#include <cstdarg>

namespace qm::platform {

OutputFile::~OutputFile() {
    if (stream) std::fclose(stream);
}

void OutputFile::fail() {
    // A call that failed without saying why still failed.
    if (firstError == 0) firstError = errno != 0 ? errno : EIO;
}

bool OutputFile::open(const std::string& path) {
    name = path;
    // errno is cleared first so fail sees only this call's error.
    errno = 0;
    stream = std::fopen(path.c_str(), "w");
    if (!stream) fail();
    return stream != nullptr;
}

void OutputFile::print(const char* format, ...) {
    if (!stream || firstError != 0) return;
    std::va_list arguments;
    va_start(arguments, format);
    errno = 0;
    int result = std::vfprintf(stream, format, arguments);
    va_end(arguments);
    if (result < 0) fail();
}

void OutputFile::write(const void* bytes, std::size_t size) {
    if (!stream || firstError != 0 || size == 0) return;
    errno = 0;
    if (std::fwrite(bytes, 1, size, stream) != size) fail();
}

void OutputFile::flush() {
    if (!stream || firstError != 0) return;
    errno = 0;
    if (std::fflush(stream) != 0) fail();
}

bool OutputFile::close() {
    // A file that never opened reports its open failure here.
    if (!stream) return firstError == 0;
    flush();
    errno = 0;
    // The stream is gone even when fclose fails; clearing the pointer keeps the destructor from
    // closing it again.
    if (std::fclose(stream) != 0) fail();
    stream = nullptr;
    return firstError == 0;
}

} // namespace qm::platform
