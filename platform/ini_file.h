// An INI settings file read and written key by key, with the private-profile semantics that
// the wizard relies on (see platform/ini_document.h for the text itself): a missing file or
// key gives the caller's default text, a value is cut to the caller's buffer length minus one
// character, and a write creates the file when it is missing. Every read looks at the file
// anew. A write replaces the file in one step (platform/file_ops.h), so that a crash never
// leaves a half-written settings file: through a symbolic link into its target, and never
// into a read-only file.
//
// Thread-safe: yes; writes to settings files are serialised within the process and, by an
// advisory lock on a lock file beside the file (platform/file_lock.h), across processes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

class IniFile {
public:
    explicit IniFile(std::string path) : path_(std::move(path)) {}

    // The value of `key` in `section`, else `defaultText`, at most `bufferLength` - 1
    // characters long (empty for a length of 0).
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultText, std::size_t bufferLength) const;

    // Sets `key` in `section` to `value`. False, and the file unchanged, when the names or
    // the value cannot be stored (IniDocument::Set) or the file cannot be read or replaced.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value) const;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace platform
