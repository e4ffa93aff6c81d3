#pragma once
// Our POSIX layer for what the engine needs from the operating system: console, directory
// listing, the executable's own directory, file identity and times, directory and file
// removal, and a monotonic clock. Paths use '/' and may be as long as the system allows.
#include <cstdint>
#include <string>
#include <vector>

namespace qm::platform {

constexpr char kPathSeparator = '/';

// Standard output and error already reach the terminal on Linux: nothing to attach.
// Returns whether a console was attached (always false here).
bool attachConsole();
void freeConsole();

enum class ListResult { Ok, NotFound, Failed };
// Names of the subdirectories of dir (every name but "." and ".."), in the order the
// system lists them. Entries whose type the listing does not give are checked with stat.
ListResult listDirectories(const std::string& dir, std::vector<std::string>& names);

// The directory that holds the running executable, ending in '/'.
std::string executableDirectory();

struct FileIdentity {
    uint64_t device = 0; // st_dev
    uint64_t inode = 0;  // st_ino
    bool operator==(const FileIdentity&) const = default;
};
// False when the file cannot be opened.
bool fileIdentity(const std::string& path, FileIdentity& identity);

bool fileExists(const std::string& path);
bool isDirectory(const std::string& path);
// Last modification time in seconds since the epoch; false when the file is missing.
bool modificationTime(const std::string& path, int64_t& seconds);
bool createDirectory(const std::string& path);
bool removeDirectory(const std::string& path);
bool deleteFile(const std::string& path);

// Monotonic nanoseconds: frame pacing must not jump with the wall clock.
int64_t monotonicNanoseconds();
void sleepNanoseconds(int64_t nanoseconds);

} // namespace qm::platform
