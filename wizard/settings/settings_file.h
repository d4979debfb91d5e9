// The wizard's settings file "VORNFlashWizard.ini", section "Port": the connection that the
// Detect page offers. Every value is text, read and written key by key through the platform's
// INI services (platform/ini_file.h). (The Select File page keeps its folder in section
// "LastPath" of the same file.)
//
// Each key is read with a bound on its length: a longer value is refused as a whole (it is not
// cut to the bound and then taken), and a missing or empty key is written with its default.
// The parsers below turn a value into a setting; a text that is no such value leaves the
// setting as it was.
//
// Thread-safety: no state of its own; the INI services serialise writes within the process.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ini_file.h"

// One key of section "Port": its name, the most characters a value may have, and the text
// written when the key is missing or empty.
struct PortSettingKey {
    std::string_view name;
    std::size_t maxChars;
    std::string_view defaultValue;
};

namespace port_keys {
inline constexpr PortSettingKey kType{"Type", 15, "SERIAL"};
inline constexpr PortSettingKey kCom{"COM", 3, "1"};
inline constexpr PortSettingKey kRts{"RTS", 3, "OFF"};
inline constexpr PortSettingKey kDtr{"DTR", 3, "OFF"};
inline constexpr PortSettingKey kBusAddress{"BusAdr", 3, "255"};
inline constexpr PortSettingKey kIpAddress{"IPAdr", 19, ""};
inline constexpr PortSettingKey kIpPort{"IPPort", 19, "10001"};
}  // namespace port_keys

// What reading one key gave.
struct SettingRead {
    enum class State {
        kValue,    // `value` holds the key's text
        kMissing,  // missing or empty: the default was written
        kTooLong,  // longer than the key allows: refused, the file left as it is
    };
    State state = State::kMissing;
    std::string value;
};

class WizardSettingsFile {
public:
    static constexpr std::string_view kPortSection = "Port";

    // `onWriteFailure`, when set, is called each time a write of the file fails.
    explicit WizardSettingsFile(std::string path, std::function<void()> onWriteFailure = {})
        : file_(std::move(path)), onWriteFailure_(std::move(onWriteFailure)) {}

    // Reads `key` of section "Port"; writes its default when it is missing or empty.
    SettingRead ReadPort(const PortSettingKey& key) const;
    // False when the file cannot be written.
    bool WritePort(const PortSettingKey& key, std::string_view value) const;

private:
    bool Write(std::string_view key, std::string_view value) const;

    platform::IniFile file_;
    std::function<void()> onWriteFailure_;
};

// --- Values of section "Port" ----------------------------------------------------------------

// "SERIAL" 0, "USB" 1, "TCP" 2 (exact, case-sensitive); nothing for any other text.
std::optional<int> ParsePortType(std::string_view text);
std::string_view PortTypeText(int portType);  // "SERIAL", "USB" or "TCP"; "" for another type

// A whole decimal number that fits 64 bits, with nothing before or after it.
std::optional<std::uint64_t> ParseDecimal(std::string_view text);

// "RTS", "DTR": on exactly for "1".
inline bool ParseLineSwitch(std::string_view text) {
    return text == "1";
}
inline std::string_view LineSwitchText(bool on) {
    return on ? "1" : "0";
}

// "BusAdr": a decimal number of which the low byte counts (300 gives 44).
std::optional<std::uint8_t> ParseBusAddress(std::string_view text);

// "IPAdr": "%u.%u.%u.%u", each field above 255 taken as 0; nothing unless there are exactly four
// decimal fields.
std::optional<std::array<std::uint8_t, 4>> ParseIpAddress(std::string_view text);
std::string FormatIpAddress(const std::array<std::uint8_t, 4>& fields);

// "IPPort": a decimal number, one above 65535 taken as 0.
std::optional<std::uint32_t> ParseIpPort(std::string_view text);
