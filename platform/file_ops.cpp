#include "platform/file_ops.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "platform/regular_file.h"

namespace platform {
namespace {

[[noreturn]] void ThrowLastError(const std::string& path, const char* operation) {
    throw FileError(errno, path, operation);
}

// The start of the names of the new files that a replace of `path` writes beside it; the
// writer's process ID and a counter follow.
std::string SiblingFilePrefix(const std::filesystem::path& path) {
    return "." + path.filename().string() + ".new.";
}

// Deletes the new files that a replace of `path` left behind when its process was killed
// mid-way: those of processes that no longer run. Files of running processes may be in use.
void RemoveStaleSiblingFiles(const std::string& path) {
    const std::filesystem::path target(path);
    const std::string prefix = SiblingFilePrefix(target);
    std::filesystem::path folder = target.parent_path();
    std::error_code error;
    std::filesystem::directory_iterator entries(folder.empty() ? "." : folder, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::string name = entries->path().filename().string();
        if (name.rfind(prefix, 0) != 0) {
            continue;
        }
        // "<pid>.<counter>", decimal digits both.
        const std::string_view rest = std::string_view(name).substr(prefix.size());
        const std::size_t dot = rest.find('.');
        if (dot == std::string_view::npos) {
            continue;
        }
        const std::string_view counter = rest.substr(dot + 1);
        long writer = 0;
        const auto [end, parsed] = std::from_chars(rest.data(), rest.data() + dot, writer);
        if (parsed != std::errc() || end != rest.data() + dot || counter.empty() ||
            counter.find_first_not_of("0123456789") != std::string_view::npos) {
            continue;
        }
        if (writer > 0 && kill(static_cast<pid_t>(writer), 0) != 0 && errno == ESRCH) {
            unlink(entries->path().c_str());
        }
    }
}

// Whether the existing file `path` must not be written: the process may not, or nobody may
// (no write permission at all, as a file that was set read-only has).
bool IsReadOnly(const std::string& path, const struct stat& status) {
    if ((status.st_mode & 0222) == 0) {
        return true;
    }
    return access(path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS);
}

// Creates a file of a name that nobody uses beside `path`, with the default permissions.
int CreateSiblingFile(const std::string& path, std::string& createdPath) {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path target(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name =
            SiblingFilePrefix(target) + std::to_string(getpid()) + "." + std::to_string(counter++);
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
    const int fd = OpenRegularFile(path, FileAccess::kRead);
    if (fd < 0) {
        ThrowLastError(path, "open");
    }
    std::string contents;
    struct stat status {};
    if (fstat(fd, &status) == 0 && status.st_size > 0) {
        contents.reserve(static_cast<std::size_t>(status.st_size));
    }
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

std::string FinalLinkTarget(const std::string& path) {
    std::filesystem::path current(path);
    // As many links as the system itself follows before it gives up with ELOOP.
    for (int links = 0; links < 40; ++links) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, error))) {
            return current.string();
        }
        const std::filesystem::path next = std::filesystem::read_symlink(current, error);
        if (error) {
            throw FileError(error.value(), path, "follow the link");
        }
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    throw FileError(ELOOP, path, "follow the link");
}

void ReplaceFileContents(const std::string& linkOrFile, std::string_view contents) {
    const std::string path = FinalLinkTarget(linkOrFile);
    struct stat status {};
    const bool exists = stat(path.c_str(), &status) == 0;
    if (exists && IsReadOnly(path, status)) {
        throw FileError(EACCES, path, "replace the read-only file");
    }
    RemoveStaleSiblingFiles(path);
    std::string newPath;
    int fd = CreateSiblingFile(path, newPath);
    if (fd < 0) {
        ThrowLastError(path, "create a file beside");
    }
    try {
        if (exists && fchmod(fd, status.st_mode & 07777) != 0) {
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
