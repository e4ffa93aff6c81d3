/*
 * Implements the POSIX side of the platform layer: console stubs, directory listing, the
 * executable's location, file identity and queries, process restart, file times, and the monotonic
 * clock and sleep. File-system queries use the std::filesystem overloads that take an error code,
 * so a file-system failure comes back as false, an empty string or a result code instead of
 * throwing.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/platform.h"

namespace qm::platform {

namespace fs = std::filesystem;

// POSIX has no console to attach, so this always reports false and freeConsole does nothing.
bool attachConsole() {
    return false;
}
void freeConsole() {}

ListResult listDirectories(const std::string& dir, std::vector<std::string>& names) {
    std::error_code error;
    fs::directory_iterator entries(dir, error);
    // A missing directory is reported apart from other failures. Names are appended and never
    // cleared, so earlier contents stay, and a listing that fails partway leaves the names it had
    // already added.
    if (error)
        return error == std::errc::no_such_file_or_directory ? ListResult::NotFound
                                                             : ListResult::Failed;
    // Stepping with an error code: the iterator's own increment would throw.
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        if (error) return ListResult::Failed;
        // Follows links, so a link to a directory counts as one.
        std::error_code typeError;
        // The type error is not checked, so an entry whose type cannot be read is left out rather
        // than failing the listing.
        if (entries->is_directory(typeError)) names.push_back(entries->path().filename().string());
    }
    return error ? ListResult::Failed : ListResult::Ok;
}

std::string executableDirectory() {
    // readlink does not say whether it truncated: grow until the result fits.
    std::string path(256, '\0');
    for (;;) {
        ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) return {};
        // A length equal to the buffer may mean readlink truncated, so only a shorter one is
        // accepted; otherwise the buffer doubles (256, 512, and so on) and readlink runs again.
        if (static_cast<size_t>(length) < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    // For "/opt/game/bin/run" this keeps "/opt/game/bin/", separator included.
    return path.substr(0, path.rfind(kPathSeparator) + 1);
}

bool fileIdentity(const std::string& path, FileIdentity& identity) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return false;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    return true;
}

bool fileExists(const std::string& path) {
    std::error_code error;
    return fs::exists(path, error);
}

bool isDirectory(const std::string& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

std::string relativePath(const std::string& path, const std::string& base) {
    std::error_code error;
    fs::path way = fs::relative(path, base, error);
    return error ? std::string() : way.string();
}

std::string canonicalPath(const std::string& path) {
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(fs::absolute(path, error), error);
    return error ? path : resolved.string();
}

void restartProcess(const std::vector<std::string>& arguments,
                    const std::vector<std::pair<std::string, std::string>>& environment) {
    // Overwrites any variable already set; the new image sees these because execv passes on the
    // current environment.
    for (const auto& [name, value] : environment)
        setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // Flushes every stdio stream first, because output still buffered would be lost when the image
    // is replaced.
    std::fflush(nullptr);
    // argv points into the strings of arguments, which outlive this call. Running past this line
    // means execv failed.
    execv("/proc/self/exe", argv.data());
}

bool isRegularFile(const std::string& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

bool modificationTime(const std::string& path, int64_t& seconds) {
    std::error_code error;
    fs::file_time_type written = fs::last_write_time(path, error);
    if (error) return false;
    auto since = std::chrono::file_clock::to_sys(written).time_since_epoch();
    // floor rounds toward earlier times, so half a second before the epoch gives -1, not 0.
    seconds = std::chrono::floor<std::chrono::seconds>(since).count();
    return true;
}

int64_t monotonicNanoseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void sleepNanoseconds(int64_t nanoseconds) {
    if (nanoseconds <= 0) return;
    // For example, 1500000000 ns splits into 1 s and 500000000 ns. nanosleep writes the unslept
    // rest back into wait, so a sleep resumed after a signal covers only what remains.
    timespec wait{static_cast<time_t>(nanoseconds / 1000000000LL),
                  static_cast<long>(nanoseconds % 1000000000LL)};
    // Resume after signals so a frame is never cut short.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

} // namespace qm::platform
