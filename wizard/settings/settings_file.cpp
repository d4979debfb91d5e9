/*
 * Reads and writes section "Port" of the wizard's settings file through a platform IniFile, and
 * parses its texts into values. ReadPort asks for more than a key allows so that an over-long
 * value can be told apart from one that fits. Both its default write and WritePort go through
 * Write, which reports each failure to the optional callback. The free parsers give nothing for a
 * text that is not a plain decimal number.
 */
#include "wizard/settings/settings_file.h"

#include <charconv>

namespace {

// The read buffer holds one character more than a key allows, and the terminator, so that a
// longer value shows itself.
constexpr std::size_t kOverlongProbe = 2;

}  // namespace

SettingRead WizardSettingsFile::ReadPort(const PortSettingKey& key) const {
    SettingRead read;
    // With maxChars 3 the buffer holds 5, which is four characters and the terminator. So "1234"
    // comes back with size 4 and is refused, while "123" is taken.
    read.value = file_.ReadString(kPortSection, key.name, "", key.maxChars + kOverlongProbe);
    if (read.value.empty()) {
        read.state = SettingRead::State::kMissing;
        // The default is written but not returned: the caller still gets kMissing with an empty
        // value. A failed write reaches only the callback.
        Write(key.name, key.defaultValue);
    } else if (read.value.size() > key.maxChars) {
        read.state = SettingRead::State::kTooLong;
        // Cleared so that the caller sees no part of the refused text; nothing is written back.
        read.value.clear();
    } else {
        read.state = SettingRead::State::kValue;
    }
    return read;
}

bool WizardSettingsFile::WritePort(const PortSettingKey& key, std::string_view value) const {
    return Write(key.name, value);
}

bool WizardSettingsFile::Write(std::string_view key, std::string_view value) const {
    const bool written = file_.WriteString(kPortSection, key, value);
    if (!written && onWriteFailure_) {
        onWriteFailure_();
    }
    return written;
}

std::optional<int> ParsePortType(std::string_view text) {
    // Each candidate goes through PortTypeText, so parsing and formatting share one spelling per
    // type.
    for (int portType = 0; portType <= 2; ++portType) {
        if (text == PortTypeText(portType)) {
            return portType;
        }
    }
    return std::nullopt;
}

std::string_view PortTypeText(int portType) {
    switch (portType) {
        case 0:
            return "SERIAL";
        case 1:
            return "USB";
        case 2:
            return "TCP";
        default:
            return "";
    }
}

std::optional<std::uint64_t> ParseDecimal(std::string_view text) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // For an unsigned target, from_chars takes no sign, blank or prefix. An empty text, a number
    // beyond 64 bits, or trailing characters as in "12a" give nothing.
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::uint8_t> ParseBusAddress(std::string_view text) {
    const std::optional<std::uint64_t> value = ParseDecimal(text);
    if (!value) {
        return std::nullopt;
    }
    // 300 & 0xFF gives 44, and 256 gives 0.
    return static_cast<std::uint8_t>(*value & 0xFF);
}

std::optional<std::array<std::uint8_t, 4>> ParseIpAddress(std::string_view text) {
    std::array<std::uint8_t, 4> fields{};
    for (std::size_t index = 0; index < fields.size(); ++index) {
        const std::size_t dot = text.find('.');
        const bool last = index + 1 == fields.size();
        // Fields 0 to 2 must end at a dot and field 3 must not, so both "1.2.3" and "1.2.3.4.5"
        // give nothing.
        if (last != (dot == std::string_view::npos)) {
            return std::nullopt;
        }
        const std::optional<std::uint64_t> value = ParseDecimal(text.substr(0, dot));
        if (!value) {
            return std::nullopt;
        }
        fields[index] = *value > 255 ? 0 : static_cast<std::uint8_t>(*value);
        text = last ? std::string_view() : text.substr(dot + 1);
    }
    return fields;
}

std::string FormatIpAddress(const std::array<std::uint8_t, 4>& fields) {
    return std::to_string(fields[0]) + '.' + std::to_string(fields[1]) + '.' +
           std::to_string(fields[2]) + '.' + std::to_string(fields[3]);
}

std::optional<std::uint32_t> ParseIpPort(std::string_view text) {
    const std::optional<std::uint64_t> value = ParseDecimal(text);
    if (!value) {
        return std::nullopt;
    }
    // 70000 gives 0, while 65535 is kept as it is.
    return *value > 65535 ? 0u : static_cast<std::uint32_t>(*value);
}
