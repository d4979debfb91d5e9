#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/hook.h"
#include "platform/never_destroyed.h"

namespace platform {
namespace {

// Never destroyed: a worker left behind in a file that did not answer opens the next one
// whenever that file answers, also while exit() destroys the static objects.
Hook<void(const std::string&)>& OpenGate() {
    static NeverDestroyed<Hook<void(const std::string&)>> gate([](const std::string&) {});
    return gate.Get();
}

int AccessFlags(FileAccess access) {
    switch (access) {
        case FileAccess::kRead:
            return O_RDONLY;
        case FileAccess::kWrite:
            // O_TRUNC empties only a regular file; the others are refused below untouched.
            return O_WRONLY | O_CREAT | O_TRUNC;
    }
    return O_RDONLY;
}

// Closes `fd` and answers -1 with `error` in errno.
int Refuse(int fd, int error) {
    close(fd);
    errno = error;
    return -1;
}

}  // namespace

int OpenRegularFile(const std::string& path, FileAccess access) {
    OpenGate()(path);
    // Without O_NONBLOCK a pipe would wait here for its other end, for ever if none comes.
    int fd;
    do {
        fd = open(path.c_str(), AccessFlags(access) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return -1;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        return Refuse(fd, errno);
    }
    if (!S_ISREG(status.st_mode)) {
        return Refuse(fd, S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return Refuse(fd, errno);
    }
    return fd;
}

FileOpenGate SetFileOpenGate(FileOpenGate gate) {
    return OpenGate().Replace(std::move(gate));
}

}  // namespace platform
