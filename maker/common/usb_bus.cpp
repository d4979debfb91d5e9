/*
 * Finds the folder of the simulated USB bus, checks that only the calling user owns and may write
 * it, maps device IDs to socket names and back, and reads a device's "key=value" description file.
 * UsbDeviceName and ParseUsbDeviceName are inverses for the eight-digit form.
 */
#include "maker/common/usb_bus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "maker/common/text.h"

namespace maker {

std::string UsbBusFolder() {
    // An empty variable counts as unset, so the next choice applies.
    if (const char* folder = std::getenv(kUsbBusVariable); folder != nullptr && *folder != 0) {
        return folder;
    }
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime) {
        return std::string(runtime) + "/vorn-usb-bus";
    }
    // The last choice is a per-user folder: uid 1000 gives "/tmp/vorn-usb-bus-1000".
    return "/tmp/vorn-usb-bus-" + std::to_string(::getuid());
}

bool IsPrivateFolder(const std::string& folder) {
    // lstat does not follow a symbolic link, so a link fails S_ISDIR even when it points to a
    // directory.
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string UsbDeviceName(std::uint32_t deviceId) {
    return Format("%08X", deviceId);
}

std::optional<std::uint32_t> ParseUsbDeviceName(std::string_view name) {
    // ParseHex32 also takes 1 to 7 digits, so only this check rejects short names such as "1A".
    if (name.size() != 8) {
        return std::nullopt;
    }
    const auto value = ParseHex32(name);
    if (!value) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*value);
}

std::map<std::string, std::string> ReadUsbDescription(const std::string& path) {
    std::map<std::string, std::string> entries;
    std::ifstream file(path);
    std::string line;
    constexpr std::size_t kMaxLine = 255;
    // The map holds at most 32 distinct keys; a repeated key keeps its later value and does not
    // count twice.
    while (entries.size() < 32 && std::getline(file, line)) {
        // An overlong line is skipped whole, not cut short.
        if (line.size() > kMaxLine) {
            continue;
        }
        const std::size_t equals = line.find('=');
        // A line with an empty key ("=x") is ignored. The value may be empty and may hold further
        // '=' signs.
        if (equals != std::string::npos && equals > 0) {
            entries[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return entries;
}

}  // namespace maker
