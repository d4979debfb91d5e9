// An advisory lock that serialises the read-change-replace of one file across processes: an
// exclusive lock (flock) on a lock file beside the file, ".<name>.lock", which is made when
// missing and left in place (deleting it would let two writers lock two different files). A
// symbolic link is followed first, so that writers through a link and through the file itself
// share one lock.
//
// Thread-safety: a lock object belongs to one thread; two objects on the same file exclude
// each other also within one process.
#pragma once

#include <string>

namespace platform {

class FileLock {
public:
    // Waits until the lock of `path` is held; raises FileError when the lock file cannot be
    // made or locked.
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace platform
