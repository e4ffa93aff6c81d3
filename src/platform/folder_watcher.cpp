/*
 * Watches folder trees with inotify and gathers the paths of changed files until the changes
 * settle. watchTree registers the root and, through watchFolder's recursion, every folder below it
 * except the skip folder. Each folder is mapped by its watch descriptor. collect drains the
 * non-blocking descriptor, turning file events into noteChange calls and adopting folders that
 * appear. noteChange records each path once and restarts the settling clock. takeSettled hands
 * over the list once that clock has run for the settling time.
 */
#include "platform/folder_watcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

namespace qm::platform {
namespace {

namespace fs = std::filesystem;

// IN_ONLYDIR makes adding a watch fail unless the path is a folder.
constexpr uint32_t kFolderEvents = IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE |
                                   IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

FolderWatcher::FolderWatcher(std::vector<std::string> extensions)
    : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), extensions_(std::move(extensions)) {}

FolderWatcher::~FolderWatcher() {
    if (fd_ >= 0) close(fd_);
}

bool FolderWatcher::watchFolder(const std::string& path, const std::string& skip,
                                std::string& error) {
    // Without an inotify descriptor every watch fails, and the error is reported as EMFILE.
    int wd = fd_ < 0 ? -1 : inotify_add_watch(fd_, path.c_str(), kFolderEvents);
    if (wd < 0) {
        error = path + ": " + std::strerror(fd_ < 0 ? EMFILE : errno);
        return false;
    }
    // Only the root's entry carries a skip path, and it is compared with full child paths.
    folders_[wd] = {path, skip};
    std::error_code failure;
    // A listing error ends the walk quietly. A subfolder that cannot be watched fails the whole
    // call, but the watches already added stay in place.
    for (fs::directory_iterator it(path, failure), end; !failure && it != end;
         it.increment(failure)) {
        std::string below = it->path().string();
        if (below == skip || !it->is_directory(failure)) continue;
        if (!watchFolder(below, "", error)) return false;
    }
    return true;
}

bool FolderWatcher::watchTree(const std::string& root, const std::string& skip,
                              std::string& error) {
    // The skip name becomes a full path, so "saves" under root "g" is skipped as "g/saves".
    return watchFolder(root, skip.empty() ? "" : root + "/" + skip, error);
}

// A name counts when it ends in one of the extensions, so ".txt" counts "a.txt" but not "a.txt~".
bool FolderWatcher::counts(const std::string& name) const {
    return std::any_of(extensions_.begin(), extensions_.end(),
                       [&](const std::string& extension) { return endsWith(name, extension); });
}

// Each counted change restarts the settling clock. A repeated path keeps the place it was first
// given.
void FolderWatcher::noteChange(const std::string& path, int64_t nowNs) {
    lastEventNs_ = nowNs;
    if (std::find(changed_.begin(), changed_.end(), path) == changed_.end())
        changed_.push_back(path);
}

void FolderWatcher::adoptFolder(const std::string& path, int64_t nowNs) {
    std::string ignored;
    // Watch errors are ignored here, so a folder that vanished a moment ago cannot stop the
    // collection.
    watchFolder(path, "", ignored);
    // Files may have been put in it before the watch was in place.
    std::error_code failure;
    for (fs::recursive_directory_iterator it(path, failure), end; !failure && it != end;
         it.increment(failure)) {
        if (it->is_regular_file(failure) && counts(it->path().filename().string()))
            noteChange(it->path().string(), nowNs);
    }
}

void FolderWatcher::collect(int64_t nowNs) {
    // Reads go on until the non-blocking descriptor has nothing left and returns -1 or 0.
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        ssize_t length = fd_ < 0 ? -1 : read(fd_, buffer, sizeof buffer);
        if (length <= 0) return;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Each record is a header followed by len bytes of name, so the next record starts
            // after both.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            // The watch is gone, for example because its folder was deleted, so its entry is
            // dropped.
            if (event->mask & IN_IGNORED) {
                folders_.erase(event->wd);
                continue;
            }
            auto folder = folders_.find(event->wd);
            // Events without a name concern the watched folder itself and are skipped.
            if (folder == folders_.end() || event->len == 0) continue;
            std::string path = folder->second.path + "/" + event->name;
            if (!(event->mask & IN_ISDIR)) {
                if (counts(event->name)) noteChange(path, nowNs);
            } else if ((event->mask & (IN_CREATE | IN_MOVED_TO)) && path != folder->second.skip) {
                adoptFolder(path, nowNs);
            }
        }
    }
}

std::vector<std::string> FolderWatcher::takeSettled(int64_t nowNs, int64_t settleNs) {
    // With the last event at 1000, a settling time of 500 and now at 1400, nothing is handed out;
    // at 1500, the whole list is.
    if (changed_.empty() || nowNs - lastEventNs_ < settleNs) return {};
    return std::exchange(changed_, {});
}

} // namespace qm::platform
