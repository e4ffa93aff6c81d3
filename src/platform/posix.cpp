#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/platform.h"

namespace qm::platform {

bool attachConsole() { return false; }
void freeConsole() {}

ListResult listDirectories(const std::string& dir, std::vector<std::string>& names) {
    DIR* stream = opendir(dir.c_str());
    if (!stream) return errno == ENOENT ? ListResult::NotFound : ListResult::Failed;
    while (const dirent* entry = readdir(stream)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        bool directory = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK)
            directory = isDirectory(dir + kPathSeparator + name);
        if (directory) names.push_back(std::move(name));
    }
    closedir(stream);
    return ListResult::Ok;
}

std::string executableDirectory() {
    // readlink does not say whether it truncated: grow until the result fits.
    std::string path(256, '\0');
    for (;;) {
        ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) return {};
        if (static_cast<size_t>(length) < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.rfind(kPathSeparator) + 1);
}

bool fileIdentity(const std::string& path, FileIdentity& identity) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return false;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    return true;
}

bool fileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

bool isDirectory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool modificationTime(const std::string& path, int64_t& seconds) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return false;
    seconds = info.st_mtim.tv_sec;
    return true;
}


int64_t monotonicNanoseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void sleepNanoseconds(int64_t nanoseconds) {
    if (nanoseconds <= 0) return;
    timespec wait{static_cast<time_t>(nanoseconds / 1000000000LL),
                  static_cast<long>(nanoseconds % 1000000000LL)};
    // Resume after signals so a frame is never cut short.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

} // namespace qm::platform
