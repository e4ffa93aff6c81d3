#pragma once
// Watching folder trees for edited files (the engine's --watch), on inotify.
//
// A watcher follows every folder of each tree it is given, folders made later included,
// except the one folder directly under a tree's root that it is told to leave alone (a
// game's saves: a save must never look like an edit). Only files whose names end in one of
// its extensions count; an editor's temporary file does not, but the rename that puts it
// in place does.
//
// Saves come in several steps (a temporary file renamed over the old one, a file deleted
// and written again, a write in pieces), so changes are handed out only once they have
// settled: when nothing at all has happened for the settling time, every file touched
// since the last hand-out is given once, in the order first touched.
//
// Times are whatever monotonic nanoseconds the caller passes, so tests decide them.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qm::platform {

class FolderWatcher {
  public:
    explicit FolderWatcher(std::vector<std::string> extensions);
    FolderWatcher(const FolderWatcher&) = delete;
    FolderWatcher& operator=(const FolderWatcher&) = delete;
    ~FolderWatcher();

    // Follows root and every folder below it but root/skip (skip may be empty). False, with
    // error saying which folder and why, when one cannot be watched.
    bool watchTree(const std::string& root, const std::string& skip, std::string& error);
    // Reads what happened since the last call; it happened at nowNs.
    void collect(int64_t nowNs);
    // The files changed since the last hand-out, once nothing has happened for settleNs
    // before nowNs; empty while changes are still coming in or when there are none.
    std::vector<std::string> takeSettled(int64_t nowNs, int64_t settleNs);

  private:
    struct Folder {
        std::string path; // as given, no trailing separator
        std::string skip; // the full path of the folder under it never watched, or ""
    };
    bool watchFolder(const std::string& path, const std::string& skip, std::string& error);
    // A folder that appeared in a watched one: watched, and the files already in it changed.
    void adoptFolder(const std::string& path, int64_t nowNs);
    bool counts(const std::string& name) const;
    void noteChange(const std::string& path, int64_t nowNs);

    int fd_ = -1;                         // the inotify descriptor, non-blocking
    std::vector<std::string> extensions_; // ".txt", ...
    std::map<int, Folder> folders_;       // by watch descriptor
    std::vector<std::string> changed_;    // touched since the last hand-out, first first
    int64_t lastEventNs_ = 0;             // when the latest counted change happened
};

} // namespace qm::platform
