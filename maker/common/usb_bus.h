// Layout of the simulated USB bus that the USB library and the simulated reader share: a
// folder of Unix-domain sockets, one per device, named by the device ID as eight upper-case
// hexadecimal digits, each with an optional description file "<name>.desc" of "key=value"
// lines. The folder is $VORN_USB_BUS, else "$XDG_RUNTIME_DIR/vorn-usb-bus", else
// "/tmp/vorn-usb-bus-<uid>".
// Thread-safety: pure functions (reading the environment).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace maker {

constexpr const char* kUsbBusVariable = "VORN_USB_BUS";
constexpr const char* kUsbDescriptionSuffix = ".desc";

std::string UsbBusFolder();

// True when `folder` is a directory of the calling user that no one else may write to: only
// then are its sockets taken for devices (another user could otherwise stand in for a reader).
bool IsPrivateFolder(const std::string& folder);
std::string UsbDeviceName(std::uint32_t deviceId);
std::optional<std::uint32_t> ParseUsbDeviceName(std::string_view name);

// Reads a description file; an absent or unreadable file gives an empty map.
std::map<std::string, std::string> ReadUsbDescription(const std::string& path);

}  // namespace maker
