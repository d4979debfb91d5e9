#include "sim/command_line.h"

#include "maker/common/sockets.h"
#include "maker/common/text.h"

namespace sim {
namespace {

std::optional<long long> Number(const std::string& text, long long min, long long max) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        const auto value = maker::ParseHex32(text.substr(2));
        if (!value || static_cast<long long>(*value) < min ||
            static_cast<long long>(*value) > max) {
            return std::nullopt;
        }
        return static_cast<long long>(*value);
    }
    return maker::ParseDecimal(text, min, max);
}

bool ParseHexBytes(const std::string& text, std::vector<std::uint8_t>* bytes) {
    if (text.empty() || text.size() % 2 != 0 || text.size() > 64) {
        return false;
    }
    bytes->clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const auto value = maker::ParseHex32(text.substr(i, 2));
        if (!value) {
            return false;
        }
        bytes->push_back(static_cast<std::uint8_t>(*value));
    }
    return true;
}

bool ParseVersion(const std::string& text, std::uint8_t* parts, int count) {
    std::size_t start = 0;
    for (int i = 0; i < count; ++i) {
        const std::size_t dot = text.find('.', start);
        const bool last = i == count - 1;
        if ((dot == std::string::npos) != last) {
            return false;
        }
        const auto value = maker::ParseDecimal(text.substr(start, dot - start), 0, 255);
        if (!value) {
            return false;
        }
        parts[i] = static_cast<std::uint8_t>(*value);
        start = dot + 1;
    }
    return true;
}

}  // namespace

bool ParseFault(const std::string& text, Fault* fault) {
    std::string spec = text;
    if (const std::size_t at = spec.find('@'); at != std::string::npos) {
        const auto count = maker::ParseDecimal(spec.substr(at + 1), -1, 1000000);
        if (!count || *count == 0) {
            return false;
        }
        fault->count = static_cast<int>(*count);
        spec.resize(at);
    }
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t colon = spec.find(':', start);
        parts.push_back(spec.substr(start, colon - start));
        if (colon == std::string::npos) {
            break;
        }
        start = colon + 1;
    }
    const std::string& kind = parts[0];
    if (kind == "no-answer") {
        fault->kind = FaultKind::kNoAnswer;
    } else if (kind == "corrupt-checksum") {
        fault->kind = FaultKind::kCorruptChecksum;
    } else if (kind == "short-frame") {
        fault->kind = FaultKind::kShortFrame;
    } else if (kind == "status") {
        fault->kind = FaultKind::kStatus;
    } else {
        return false;
    }
    const std::size_t expected = fault->kind == FaultKind::kStatus ? 3 : 2;
    if (parts.size() != expected) {
        return false;
    }
    if (parts[1] == "any") {
        fault->controlByte = -1;
    } else if (const auto control = Number(parts[1], 0, 255)) {
        fault->controlByte = static_cast<int>(*control);
    } else {
        return false;
    }
    if (fault->kind == FaultKind::kStatus) {
        const auto status = Number(parts[2], 0, 255);
        if (!status) {
            return false;
        }
        fault->status = static_cast<std::uint8_t>(*status);
    }
    return true;
}

bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine* result,
                      std::string* error) {
    SimOptions& o = result->options;
    bool typeGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (name == "--advanced-only") {
            o.advancedOnly = true;
            continue;
        }
        if (i + 1 >= arguments.size()) {
            *error = "missing value after " + name;
            return false;
        }
        const std::string& value = arguments[++i];
        bool ok = true;
        if (name == "--type") {
            const auto type = Number(value, 1, 0xFFFF);
            ok = type.has_value();
            o.readerType = type ? static_cast<std::uint32_t>(*type) : 0;
            typeGiven = ok;
        } else if (name == "--tcp") {
            o.tcp = maker::SplitHostPort(value, &o.tcpHost, &o.tcpPort);
            ok = o.tcp;
        } else if (name == "--rfc2217") {
            o.rfc2217 = maker::SplitHostPort(value, &o.rfc2217Host, &o.rfc2217Port);
            ok = o.rfc2217;
        } else if (name == "--pty") {
            o.ptyLink = value;
        } else if (name == "--usb-bus") {
            o.usbBus = value;
        } else if (name == "--device-id") {
            const auto id = maker::ParseHex32(value);
            ok = id.has_value();
            o.deviceId = id ? static_cast<std::uint32_t>(*id) : 0;
        } else if (name == "--pcsc-name") {
            o.pcscName = value;
        } else if (name == "--baud") {
            const auto baud = Number(value, 50, 4000000);
            ok = baud.has_value();
            o.baud = baud ? static_cast<long>(*baud) : 0;
        } else if (name == "--frame") {
            o.frame = value;
            ok = value.size() == 3;
        } else if (name == "--firmware") {
            ok = ParseVersion(value, o.firmware, 3);
        } else if (name == "--locked") {
            ok = ParseHexBytes(value, &o.loginKey);
        } else if (name == "--bus-address") {
            const auto address = Number(value, 0, 254);
            ok = address.has_value();
            o.busAddress = address ? static_cast<std::uint8_t>(*address) : 0;
        } else if (name == "--reboot-ms") {
            const auto ms = Number(value, 0, 600000);
            ok = ms.has_value();
            o.rebootMs = ms ? static_cast<int>(*ms) : 0;
        } else if (name == "--fault") {
            Fault fault;
            ok = ParseFault(value, &fault);
            result->faults.push_back(fault);
        } else {
            *error = "unknown option " + name;
            return false;
        }
        if (!ok) {
            *error = "bad value for " + name + ": " + value;
            return false;
        }
    }
    if (!typeGiven) {
        *error = "--type is required";
        return false;
    }
    if (!o.tcp && !o.rfc2217 && o.ptyLink.empty() && o.usbBus.empty()) {
        *error = "no transport: give --tcp, --pty, --rfc2217 or --usb-bus";
        return false;
    }
    return true;
}

}  // namespace sim
