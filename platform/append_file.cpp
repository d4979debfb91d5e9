/*
 * Wraps a POSIX descriptor opened with O_APPEND, so every write lands at the current end of the
 * file. An fd_ of -1 marks the closed state. Open and the destructor close any earlier descriptor
 * first, and O_CLOEXEC keeps the descriptor from passing to executed child programs.
 */
#include "platform/append_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

AppendFile::~AppendFile() {
    Close();
}

bool AppendFile::Open(const std::string& path, bool truncate) {
    Close();
    const int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (truncate ? O_TRUNC : 0);
    fd_ = open(path.c_str(), flags, 0666);
    return fd_ >= 0;
}

bool AppendFile::Write(std::string_view text) {
    if (fd_ < 0) {
        return false;
    }
    while (!text.empty()) {
        // A short write is normal. The loop drops the bytes that went out and retries the rest,
        // and a call cut off by a signal is simply repeated.
        const ssize_t written = write(fd_, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

void AppendFile::Close() {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

}  // namespace platform
