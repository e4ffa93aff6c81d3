/*
 * Locks a folder against new files by removing its write bits and setting the immutable flag when
 * the ioctl allows it. Then a probe file is created to record which errno a writer gets. The
 * destructor undoes both.
 */
#include "support/locked_folder.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace qm::test {

LockedFolder::LockedFolder(std::string path) : folder(std::move(path)) {
    chmod(folder.c_str(), 0555);
    setImmutable(true);
    // Whether that worked, and what a writer is told.
    std::string probe = folder + "/probe";
    int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    // O_EXCL keeps the probe from reusing a file already there. If the create succeeded, the
    // folder is not locked, so refusal stays 0 and the probe is removed.
    refusal = fd < 0 ? errno : 0;
    if (fd >= 0) {
        close(fd);
        unlink(probe.c_str());
    }
}

LockedFolder::~LockedFolder() {
    // The flag is cleared only if setting it succeeded before.
    if (immutable) setImmutable(false);
    chmod(folder.c_str(), 0755);
}

void LockedFolder::setImmutable(bool on) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    int flags = 0;
    if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        // The state is recorded only when the ioctl succeeds. Without file-system support or
        // privilege, immutable stays false.
        if (ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0) immutable = on;
    }
    close(fd);
}

} // namespace qm::test
