#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/platform.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;

ReplaceInterruption replaceInterruption = nullptr;
ReplaceFault replaceFault = nullptr;

// Whether the seam makes this step fail; sets errno as the real failure would.
bool injectedFailure(ReplaceStep step) {
    int error = replaceFault ? replaceFault(step) : 0;
    if (error != 0) errno = error;
    return error != 0;
}

FileResult resultOf(const std::error_code& error) {
    switch (error.value()) {
    case ENOENT:
    case ENOTDIR:
    // A name longer than the file system allows names nothing that could exist.
    case ENAMETOOLONG:
        return FileResult::Missing;
    case EEXIST:
        return FileResult::Exists;
    case ENOTEMPTY:
        return FileResult::NotEmpty;
    default:
        return FileResult::Failed;
    }
}

// umask can only be read by setting it; the engine has one thread, so the brief change
// is never seen by anyone else.
mode_t currentUmask() {
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

bool writeAll(int fd, const std::string& bytes) {
    size_t end = bytes.size();
    bool fault = injectedFailure(ReplaceStep::Write);
    if (fault) end /= 2;
    size_t written = 0;
    while (written < end) {
        ssize_t n = write(fd, bytes.data() + written, end - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<size_t>(n);
    }
    return !fault;
}

// Removes an empty directory (directory) or a file or link (otherwise), never what a link
// points at, with the outcomes of rmdir and unlink: a file given to rmdir is missing as a
// directory (ENOTDIR), a directory given to unlink is a failure (EISDIR).
FileResult removeEntry(const std::string& path, bool directory) {
    std::error_code error;
    fs::file_status status = fs::symlink_status(path, error);
    if (error) return resultOf(error);
    if (!fs::exists(status)) return FileResult::Missing;
    if (fs::is_directory(status) != directory)
        return directory ? FileResult::Missing : FileResult::Failed;
    fs::remove(path, error);
    return error ? resultOf(error) : FileResult::Ok;
}

} // namespace

bool nameFits(const std::string& directory, std::size_t length) {
    long limit = pathconf(directory.c_str(), _PC_NAME_MAX);
    if (limit < 0) limit = pathconf(fs::path(directory).parent_path().c_str(), _PC_NAME_MAX);
    if (limit < 0) limit = NAME_MAX;
    return length <= static_cast<std::size_t>(limit) && directory.size() + 1 + length < PATH_MAX;
}

FileResult createDirectory(const std::string& path) {
    std::error_code error;
    // Made with 0777 less the umask; false without an error when something is there.
    if (fs::create_directory(path, error)) return FileResult::Ok;
    return error ? resultOf(error) : FileResult::Exists;
}

FileResult createDirectories(const std::string& path) {
    std::error_code error;
    if (fs::create_directories(path, error)) return FileResult::Ok;
    return error ? resultOf(error) : FileResult::Exists;
}

bool isWritableDirectory(const std::string& path) {
    return isDirectory(path) && access(path.c_str(), W_OK | X_OK) == 0;
}

FileResult removeDirectory(const std::string& path) {
    return removeEntry(path, true);
}
FileResult deleteFile(const std::string& path) {
    return removeEntry(path, false);
}

bool readFile(const std::string& path, std::string& contents) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    contents.clear();
    char chunk[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        contents.append(chunk, static_cast<size_t>(n));
    }
    return close(fd) == 0 && ok;
}

void setReplaceInterruption(ReplaceInterruption hook) {
    replaceInterruption = hook;
}
void setReplaceFault(ReplaceFault fault) {
    replaceFault = fault;
}

bool replaceFile(const std::string& dir, const std::string& path, const std::string& bytes) {
    if (injectedFailure(ReplaceStep::Create)) return false;
    std::string temporary = dir + kPathSeparator + ".storage-XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) return false;
    // The first failure is the one to report: the clean-up after it may change errno.
    int firstError = 0;
    auto step = [&firstError](bool done) {
        if (!done && firstError == 0) firstError = errno != 0 ? errno : EIO;
        return done;
    };
    errno = 0;
    bool ok = step(fchmod(fd, 0666 & ~currentUmask()) == 0) && step(writeAll(fd, bytes)) &&
              step(!injectedFailure(ReplaceStep::Sync) && fsync(fd) == 0);
    ok = step(close(fd) == 0) && ok;
    if (ok && replaceInterruption) replaceInterruption(temporary);
    ok = ok && step(!injectedFailure(ReplaceStep::Rename) &&
                    rename(temporary.c_str(), path.c_str()) == 0);
    if (!ok) {
        unlink(temporary.c_str());
        errno = firstError;
    }
    return ok;
}

} // namespace qm::platform
