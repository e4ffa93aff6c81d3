#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/platform.h"

namespace qm::platform {
namespace {

ReplaceInterruption replaceInterruption = nullptr;

FileResult resultOfErrno() {
    switch (errno) {
    case ENOENT:
    case ENOTDIR: return FileResult::Missing;
    case EEXIST: return FileResult::Exists;
    case ENOTEMPTY: return FileResult::NotEmpty;
    default: return FileResult::Failed;
    }
}

FileResult resultOf(int status) { return status == 0 ? FileResult::Ok : resultOfErrno(); }

// umask can only be read by setting it; the engine has one thread, so the brief change
// is never seen by anyone else.
mode_t currentUmask() {
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

bool writeAll(int fd, const std::string& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

FileResult createDirectory(const std::string& path) { return resultOf(mkdir(path.c_str(), 0777)); }
FileResult removeDirectory(const std::string& path) { return resultOf(rmdir(path.c_str())); }
FileResult deleteFile(const std::string& path) { return resultOf(unlink(path.c_str())); }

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

void setReplaceInterruption(ReplaceInterruption hook) { replaceInterruption = hook; }

bool replaceFile(const std::string& dir, const std::string& path, const std::string& bytes) {
    std::string temporary = dir + kPathSeparator + ".storage-XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) return false;
    bool ok = fchmod(fd, 0666 & ~currentUmask()) == 0 && writeAll(fd, bytes) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok && replaceInterruption) replaceInterruption(temporary);
    ok = ok && rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) unlink(temporary.c_str());
    return ok;
}

} // namespace qm::platform
