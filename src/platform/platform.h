#pragma once
// Our POSIX layer for what the engine needs from the operating system: console, directory
// listing, the executable's own directory, file identity and times, directory and file
// removal, and a monotonic clock. Paths use '/' and may be as long as the system allows.
// Listing, existence, times, creating and removing go through std::filesystem; the rest
// is plain POSIX; the results are the same either way.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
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
// The way from the folder base to path, through ".." where it must climb, both taken as
// the file system resolves them (links followed); "" when either cannot be resolved.
std::string relativePath(const std::string& path, const std::string& base);
// The absolute path the file system resolves path to (links followed; a missing end is
// kept as written); path itself when even that fails.
std::string canonicalPath(const std::string& path);

// Replaces the running program by a fresh start of itself with arguments (the first is the
// program's name) and the environment entries set in addition (NAME, VALUE); returns only
// when that fails, with errno set.
void restartProcess(const std::vector<std::string>& arguments,
                    const std::vector<std::pair<std::string, std::string>>& environment);
// A regular file, or a link to one (not a folder, device or pipe).
bool isRegularFile(const std::string& path);
// Last modification time in seconds since the epoch; false when the file is missing.
bool modificationTime(const std::string& path, int64_t& seconds);

// What a file-system change came to. Callers decide which outcomes they tolerate.
enum class FileResult {
    Ok,
    Missing,  // the file or directory (or a folder above it) does not exist
    Exists,   // createDirectory: something of that name is already there
    NotEmpty, // removeDirectory: the directory still holds entries
    Failed,   // anything else (permissions, no space, I/O)
};
// Whether a file of a name length bytes long can exist in directory (asked of the folder
// that holds directory while it does not exist yet): the name within the file system's
// limit for one name, and the whole path within the system's limit for a path.
bool nameFits(const std::string& directory, std::size_t length);
// Creates the last level of path only.
FileResult createDirectory(const std::string& path);
// Creates path with every missing folder above it; Exists when it was all there already.
FileResult createDirectories(const std::string& path);
// Whether the running user may create and remove entries in the directory (permissions,
// a read-only file system and the immutable attribute all say no).
bool isWritableDirectory(const std::string& path);
// Removes the directory only when it is empty.
FileResult removeDirectory(const std::string& path);
FileResult deleteFile(const std::string& path);

// The whole file, byte for byte. False on any failure to open or read it.
bool readFile(const std::string& path, std::string& contents);
// Replaces path with exactly bytes, atomically: the bytes go to a new temporary file in
// dir (the directory of path), which is flushed to disk and renamed over path, so a crash
// leaves either the old or the new file, never a mix. The file gets the permissions a
// newly created file gets (0666 less the umask). On failure the temporary file is removed,
// path is untouched and errno tells the first step's failure.
bool replaceFile(const std::string& dir, const std::string& path, const std::string& bytes);
// Test seam: when set, called with the temporary file's path once it holds every byte and
// is flushed, just before the rename, so a test can simulate a crash at the worst moment.
using ReplaceInterruption = void (*)(const std::string& temporary);
void setReplaceInterruption(ReplaceInterruption hook);
// Test seam for storage faults: when set, asked before each step of replaceFile whether
// that step fails, and with which errno (0: the step runs for real). A failed write step
// has already written half of the bytes, as a disk that fills up mid-write would.
enum class ReplaceStep { Create, Write, Sync, Rename };
using ReplaceFault = int (*)(ReplaceStep step);
void setReplaceFault(ReplaceFault fault);

// The usable size of a block the C allocator returned (at least what was asked for).
std::size_t allocationSize(void* block);
// The process's resident set size in bytes; 0 when the system does not say.
uint64_t residentBytes();
// Asks the C allocator to keep what the engine frees for its next allocations instead of
// handing it back to the system after every large free: reading a game's definitions (and
// reading them again when it is launched anew) frees and makes tens of megabytes, and each
// fresh page costs a fault, which made up most of the time of a load. Called once at start.
void keepFreedMemory();

// Monotonic nanoseconds: frame pacing must not jump with the wall clock.
int64_t monotonicNanoseconds();
void sleepNanoseconds(int64_t nanoseconds);

} // namespace qm::platform
