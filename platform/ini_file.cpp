#include "platform/ini_file.h"

#include <cerrno>
#include <mutex>
#include <optional>

#include "platform/file_lock.h"
#include "platform/file_ops.h"
#include "platform/ini_document.h"

namespace platform {
namespace {

// Serialises the read-change-replace of a write against other writes of the process (the file
// lock serialises it against other processes).
std::mutex& WriteMutex() {
    static std::mutex mutex;
    return mutex;
}

// The file's text; empty when it does not exist.
std::string ReadExisting(const std::string& path) {
    try {
        return ReadFileContents(path);
    } catch (const FileError& error) {
        if (error.code().value() == ENOENT) {
            return {};
        }
        throw;
    }
}

}  // namespace

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultText, std::size_t bufferLength) const {
    std::string text;
    try {
        text = ReadFileContents(path_);
    } catch (const FileError&) {
        // An unreadable file reads like a missing one: every key has its default.
    }
    const IniDocument document(text);
    const std::string_view value = document.Find(section, key).value_or(defaultText);
    return std::string(value.substr(0, bufferLength == 0 ? 0 : bufferLength - 1));
}

bool IniFile::WriteString(std::string_view section, std::string_view key,
                          std::string_view value) const {
    std::lock_guard lock(WriteMutex());
    try {
        const FileLock otherProcesses(path_);
        IniDocument document(ReadExisting(path_));
        if (!document.Set(section, key, value)) {
            return false;
        }
        ReplaceFileContents(path_, document.Text());
        return true;
    } catch (const FileError&) {
        // A file that exists but cannot be read is left alone rather than overwritten.
        return false;
    }
}

}  // namespace platform
