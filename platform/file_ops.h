// File operations that the program performs on whole files: deleting and renaming the log
// files, reading a settings file, and replacing a file's contents so that a crash never
// leaves a half-written file.
// Every failure raises FileError, the one exception type that callers catch.
//
// Thread-safe: yes; concurrent operations on the same file race as they do in the file system.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace platform {

class FileError : public std::system_error {
public:
    FileError(int errorNumber, std::string path, const char* operation);
    // The file the failed operation was about.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Whether `path` names a regular file (or a link to one) that exists now; never raises.
bool IsExistingFile(const std::string& path);

// Deletes the file `path`; a folder is not deleted.
void RemoveFile(const std::string& path);

// Gives the file `from` the name `to`. An existing file `to` is not replaced: the rename then
// fails.
void RenameFile(const std::string& from, const std::string& to);

// The whole contents of the regular file `path` (see regular_file.h: a pipe, a device or a
// socket is refused, never waited for).
std::string ReadFileContents(const std::string& path);

// The file that `path` names once every symbolic link on its end is followed (`path` itself
// when it is no link); the target need not exist.
std::string FinalLinkTarget(const std::string& path);

// Writes `contents` into a new file beside `path` and then puts it in the place of `path` in
// one step, so that `path` holds either its old or its new contents, whatever happens. A
// symbolic link is written through: its target gets the contents and the link stays. An
// existing file keeps its permissions, and one that is read-only (no write permission at all,
// or none for this process) is refused; a new one gets the default ones. New files left behind
// by a replace of the same file whose process was killed are deleted first.
void ReplaceFileContents(const std::string& path, std::string_view contents);

}  // namespace platform
