/*
 * Holds a cross-process exclusive lock for one file. The constructor resolves links, opens or
 * creates the hidden lock file beside the target, and blocks in flock until it holds the lock. The
 * destructor's close drops the lock.
 */
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/file_ops.h"

namespace platform {

FileLock::FileLock(const std::string& path) {
    const std::filesystem::path target(FinalLinkTarget(path));
    const std::string lockPath =
        (target.parent_path() / ("." + target.filename().string() + ".lock")).string();
    fd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd_ < 0) {
        throw FileError(errno, lockPath, "create the lock file");
    }
    // A signal that interrupts the wait starts it again. Any other failure closes the file before
    // raising.
    while (flock(fd_, LOCK_EX) != 0) {
        if (errno != EINTR) {
            const int error = errno;
            close(fd_);
            throw FileError(error, lockPath, "lock");
        }
    }
}

FileLock::~FileLock() {
    close(fd_);  // releases the lock
}

}  // namespace platform
