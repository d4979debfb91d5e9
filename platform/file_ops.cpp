#include "platform/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace platform {
namespace {

[[noreturn]] void ThrowLastError(const std::string& path, const char* operation) {
    throw FileError(errno, path, operation);
}

// Creates a file of a name that nobody uses beside `path`, with the default permissions.
int CreateSiblingFile(const std::string& path, std::string& createdPath) {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path target(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = "." + target.filename().string() + ".new." +
                                 std::to_string(getpid()) + "." + std::to_string(counter++);
        createdPath = (target.parent_path() / name).string();
        const int fd = open(createdPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

void WriteAll(int fd, std::string_view contents, const std::string& path) {
    while (!contents.empty()) {
        const ssize_t written = write(fd, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowLastError(path, "write");
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Makes the new name in the folder durable; a failure only risks the old contents coming back
// after a power loss, so it is not reported.
void SyncFolderOf(const std::string& path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

}  // namespace

FileError::FileError(int errorNumber, std::string path, const char* operation)
    : std::system_error(errorNumber, std::generic_category(),
                        std::string(operation) + " \"" + path + "\""),
      path_(std::move(path)) {}

bool IsExistingFile(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

void RemoveFile(const std::string& path) {
    if (unlink(path.c_str()) != 0) {
        ThrowLastError(path, "delete");
    }
}

void RenameFile(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        ThrowLastError(from, "rename");
    }
    // The file system cannot refuse to replace by itself; look first.
    struct stat status {};
    if (lstat(to.c_str(), &status) == 0) {
        throw FileError(EEXIST, from, "rename");
    }
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        ThrowLastError(from, "rename");
    }
}

std::string ReadFileContents(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ThrowLastError(path, "open");
    }
    std::string contents;
    char chunk[16384];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            close(fd);
            throw FileError(error, path, "read");
        }
        contents.append(chunk, static_cast<std::size_t>(got));
    }
    close(fd);
    return contents;
}

void ReplaceFileContents(const std::string& path, std::string_view contents) {
    std::string newPath;
    int fd = CreateSiblingFile(path, newPath);
    if (fd < 0) {
        ThrowLastError(path, "create a file beside");
    }
    try {
        struct stat status {};
        if (stat(path.c_str(), &status) == 0 && fchmod(fd, status.st_mode & 07777) != 0) {
            ThrowLastError(newPath, "set the permissions of");
        }
        WriteAll(fd, contents, newPath);
        if (fsync(fd) != 0) {
            ThrowLastError(newPath, "flush");
        }
        const int closed = close(fd);
        fd = -1;
        if (closed != 0) {
            ThrowLastError(newPath, "close");
        }
        if (std::rename(newPath.c_str(), path.c_str()) != 0) {
            ThrowLastError(path, "replace");
        }
    } catch (const FileError&) {
        if (fd >= 0) {
            close(fd);
        }
        unlink(newPath.c_str());
        throw;
    }
    SyncFolderOf(path);
}

}  // namespace platform
