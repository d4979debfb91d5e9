/*
 * Turns the simulator's argument list into a CommandLine. ParseCommandLine walks the arguments in
 * order and hands each option's value to a number reader or to one of the small grammar parsers
 * below (faults, flash faults, bus devices, bus faults, versions, escaped texts). The result goes
 * into the shared SimOptions or is appended to one of the fault lists. A value that fails its
 * check ends parsing with an error text naming the option. Scalar options given twice keep the
 * last value, and repeatable ones accumulate.
 */
#include "sim/command_line.h"

#include <algorithm>
#include <utility>

#include "maker/common/sockets.h"
#include "maker/common/text.h"
#include "sim/flash_codes.h"
#include "sim/reader_command.h"

namespace sim {
namespace {

// Accepts decimal or 0x-prefixed hexadecimal within [min, max]. For example, "0x1F" with range
// 0..255 gives 31, while a bare "0x" (only two characters) falls through to the decimal reader.
// Hex goes through the 32-bit hex reader, so its range check is done here after widening.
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

// Reads an even-length hex string of at most 64 digits (32 bytes) two digits at a time, so "A1B2"
// gives {0xA1, 0xB2}. An odd length or an empty text fails. A bad pair also fails, leaving in
// `bytes` the pairs read before it.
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

// Sets `field` to the number in `text` when it lies in [min, max].
template <typename T>
bool ReadNumber(const std::string& text, long long min, long long max, T* field) {
    const auto value = Number(text, min, max);
    if (value) {
        *field = static_cast<T>(*value);
    }
    return value.has_value();
}

// Always yields at least one part: an empty text gives one empty part, and "a::b" gives "a", "",
// "b". When no separator is left, at is npos, so the count passed to substr exceeds the rest and
// the whole remainder is taken.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos) {
            return parts;
        }
        start = at + 1;
    }
}

// "key=value" into its two halves; a text without '=' is all key.
std::pair<std::string, std::string> KeyAndValue(const std::string& text) {
    const std::size_t at = text.find('=');
    if (at == std::string::npos) {
        return {text, {}};
    }
    return {text.substr(0, at), text.substr(at + 1)};
}

bool ParseVersion(const std::string& text, std::uint8_t* parts, int count) {
    std::size_t start = 0;
    for (int i = 0; i < count; ++i) {
        const std::size_t dot = text.find('.', start);
        const bool last = i == count - 1;
        // A dot must follow every part but the last, and the last must have none.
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

// Takes KIND:CONTROL[:STATUS][:skip=K][@COUNT] and peels it from the outside in: the @COUNT
// suffix, then a trailing skip=K, then the kind, whose part count (3 for status, 2 otherwise) must
// match what is left. For example, "status:0x52:0x83:skip=4@2" sets count 2, skip 4, control byte
// 0x52 and status 0x83. Fields are written as they are read, so a failed parse can leave `fault`
// partly filled.
bool ParseFault(const std::string& text, Fault* fault) {
    std::string description = text;
    if (const std::size_t at = description.find('@'); at != std::string::npos) {
        // Without an @ suffix, count is not touched and keeps the value the Fault already had.
        const auto count = maker::ParseDecimal(description.substr(at + 1), -1, 1000000);
        if (!count || *count == 0) {
            return false;
        }
        fault->count = static_cast<int>(*count);
        description.resize(at);
    }
    std::vector<std::string> parts = Split(description, ':');
    // The skip part is only looked for behind a kind, so a lone "skip=3" is taken as the kind and
    // fails below.
    if (const auto [key, value] = KeyAndValue(parts.back()); parts.size() > 1 && key == "skip") {
        if (!ReadNumber(value, 0, 1000000, &fault->skip)) {
            return false;
        }
        parts.pop_back();
    }
    // Split always returns at least one part, so parts[0] exists even for an empty text.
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
    // "any" is stored as control byte -1.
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

// A text with the escapes \r, \n and \\; false for any other escape.
bool UnescapeText(const std::string& text, std::string* out) {
    out->clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out->push_back(text[i]);
            continue;
        }
        // A backslash at the very end has nothing to escape and fails, as in "abc\".
        if (++i >= text.size()) {
            return false;
        }
        switch (text[i]) {
            case 'r':
                out->push_back('\r');
                break;
            case 'n':
                out->push_back('\n');
                break;
            case '\\':
                out->push_back('\\');
                break;
            default:
                return false;
        }
    }
    return true;
}

// Takes FUNCTION:KIND[=VALUE] followed by key=value options in any order. Both names are looked up
// in the tables below, and any unknown name or key fails. For example,
// "reset:late-return=500:target=2" sets the reset function, the late-return kind, value 500 and
// target 2. Fields already set stay set when a later step fails.
bool ParseFlashFault(const std::string& text, FlashFault* fault) {
    struct Named {
        const char* name;
        int code;
    };
    static constexpr Named kFunctions[] = {
        {"activate", kFunctionActivate},
        {"delete", kFunctionDelete},
        {"upload", kFunctionUpload},
        {"reset", kFunctionReset},
        {"update-flash", kFunctionUpdateFlash},
        {"any", -1},
    };
    struct Kind {
        const char* name;
        FlashFaultKind kind;
        long long min, max;  // of its value; min > max: it takes none
    };
    // Each kind's range bounds its value; no-answer's 1..0 is empty, so it must be written without
    // '='.
    static constexpr Kind kKinds[] = {
        {"no-answer", FlashFaultKind::kNoAnswer, 1, 0},
        {"status", FlashFaultKind::kStatus, 0, 255},
        {"loader-error", FlashFaultKind::kLoaderError, 0, 255},
        {"short-reply", FlashFaultKind::kShortReply, 7, 65535},
        {"late-return", FlashFaultKind::kLateReturn, 0, 600000},
        {"late-answer", FlashFaultKind::kLateAnswer, 1, 600000},
    };
    const std::vector<std::string> parts = Split(text, ':');
    if (parts.size() < 2) {
        return false;
    }
    const auto function = std::find_if(std::begin(kFunctions), std::end(kFunctions),
                                       [&](const Named& f) { return parts[0] == f.name; });
    const auto [kindName, valueText] = KeyAndValue(parts[1]);
    const auto kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                   [&name = kindName](const Kind& k) { return name == k.name; });
    if (function == std::end(kFunctions) || kind == std::end(kKinds)) {
        return false;
    }
    fault->function = function->code;
    fault->kind = kind->kind;
    // A value is needed exactly when the kind has a range, so "status" without "=S" and
    // "no-answer=1" both fail.
    const bool takesValue = kind->min <= kind->max;
    if (takesValue != (parts[1].find('=') != std::string::npos)) {
        return false;
    }
    if (takesValue && !ReadNumber(valueText, kind->min, kind->max, &fault->value)) {
        return false;
    }
    // late-return is only accepted together with the reset function.
    if (fault->kind == FlashFaultKind::kLateReturn && fault->function != kFunctionReset) {
        return false;
    }
    // A later option with the same key overwrites an earlier one, count must not be 0, and an
    // unknown key makes ok false.
    for (std::size_t i = 2; i < parts.size(); ++i) {
        const auto [key, text] = KeyAndValue(parts[i]);
        const bool ok = key == "pass"      ? ReadNumber(text, 1, 1000000, &fault->pass)
                        : key == "package" ? ReadNumber(text, 1, 65535, &fault->package)
                        : key == "device"  ? ReadNumber(text, 0, 254, &fault->device)
                        : key == "target"  ? ReadNumber(text, 1, 255, &fault->target)
                        : key == "count"
                            ? ReadNumber(text, -1, 1000000, &fault->count) && fault->count != 0
                            : false;
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Page 0x61 lists at most this many devices.
constexpr std::size_t kMaxBusDevices = 10;

// Takes a comma list of TYPE:ADDR pairs, with type 1 to 255 and address 0 to 254, so "3:0,7:1"
// gives {3, 0} and {7, 1}. An empty text splits into one empty item and fails, as does a list
// longer than kMaxBusDevices. The list is cleared first, so earlier contents never survive.
bool ParseBusDevices(const std::string& text, std::vector<std::array<std::uint8_t, 2>>* devices) {
    devices->clear();
    for (const std::string& item : Split(text, ',')) {
        const std::vector<std::string> pair = Split(item, ':');
        std::uint8_t type = 0;
        std::uint8_t address = 0;
        if (pair.size() != 2 || !ReadNumber(pair[0], 1, 255, &type) ||
            !ReadNumber(pair[1], 0, 254, &address)) {
            return false;
        }
        devices->push_back({type, address});
    }
    return !devices->empty() && devices->size() <= kMaxBusDevices;
}

// Takes absent:ADDR or refuse:ADDR[=STATUS] and appends one entry to the matching list in
// `options`, so repeated options accumulate. The address is the half before any '='. "absent:5=3"
// fails because '=' is only allowed with refuse, and refuse without a status uses
// kStatusNoDeviceAnswer.
bool ParseBusFault(const std::string& text, SimOptions* options) {
    const std::vector<std::string> parts = Split(text, ':');
    if (parts.size() != 2) {
        return false;
    }
    const auto [addressText, statusText] = KeyAndValue(parts[1]);
    std::uint8_t address = 0;
    if (!ReadNumber(addressText, 0, 254, &address)) {
        return false;
    }
    if (parts[0] == "absent" && parts[1].find('=') == std::string::npos) {
        options->busAbsentAfterReset.push_back(address);
        return true;
    }
    std::uint8_t status = kStatusNoDeviceAnswer;
    if (parts[0] != "refuse" ||
        (parts[1].find('=') != std::string::npos && !ReadNumber(statusText, 1, 255, &status))) {
        return false;
    }
    options->busRefusals.push_back({address, status});
    return true;
}

// Reads options left to right: the two flags stand alone, and every other option takes the next
// argument as its value. An unknown option, a missing value or a refused value stops parsing with
// a message in `error`. After the loop, --type and at least one of the four transports are
// required. `result` may be partly filled when false is returned.
bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine* result,
                      std::string* error) {
    SimOptions& o = result->options;
    bool typeGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        // These flags take no value, so they are handled before the check for a following
        // argument.
        if (name == "--advanced-only" || name == "--pace-serial") {
            (name == "--advanced-only" ? o.advancedOnly : o.paceSerial) = true;
            continue;
        }
        if (i + 1 >= arguments.size()) {
            *error = "missing value after " + name;
            return false;
        }
        // Advancing i here consumes the value, so the next round starts at the following option.
        const std::string& value = arguments[++i];
        bool ok = true;
        if (name == "--type") {
            ok = ReadNumber(value, 1, 0xFFFF, &o.readerType);
            // typeGiven is what lets the check after the loop insist on --type.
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
            // A hex id that does not parse leaves deviceId 0, and ok is false, so parsing stops.
            o.deviceId = id ? static_cast<std::uint32_t>(*id) : 0;
        } else if (name == "--pcsc-name") {
            o.pcscName = value;
        } else if (name == "--baud") {
            ok = ReadNumber(value, 50, 4000000, &o.baud);
        } else if (name == "--frame") {
            o.frame = value;
            // The frame is stored before its length is checked, and only a three-character text is
            // accepted.
            ok = value.size() == 3;
        } else if (name == "--line-after-update") {
            // For a value B:F such as "115200:8N1": lineAfterUpdate is always assigned, keeping
            // SerialLine's default frame when the value fails.
            const std::vector<std::string> parts = Split(value, ':');
            SerialLine line;
            ok = parts.size() == 2 && ReadNumber(parts[0], 50, 4000000, &line.baud) &&
                 parts[1].size() == 3;
            line.frame = ok ? parts[1] : line.frame;
            o.lineAfterUpdate = line;
        } else if (name == "--firmware") {
            ok = ParseVersion(value, o.firmware.data(), 3);
        } else if (name == "--locked") {
            ok = ParseHexBytes(value, &o.loginKey);
        } else if (name == "--bus-address") {
            ok = ReadNumber(value, 0, 254, &o.busAddress);
        } else if (name == "--reboot-ms") {
            ok = ReadNumber(value, 0, 600000, &o.rebootMs);
        } else if (name == "--fault") {
            Fault fault;
            ok = ParseFault(value, &fault);
            // The fault is appended even when its text failed; in that case the function returns
            // false at the check below.
            result->faults.push_back(fault);
        } else if (name == "--flash-fault") {
            FlashFault fault;
            ok = ParseFlashFault(value, &fault);
            result->flashFaults.push_back(fault);
        } else if (name == "--loader-start-status") {
            ok = ReadNumber(value, 0, 255, &o.loaderStartStatus);
        } else if (name == "--loader-start-ms") {
            ok = ReadNumber(value, 0, 600000, &o.loaderStartMs);
        } else if (name == "--packet-length") {
            ok = ReadNumber(value, 1, 32000, &o.packetLength);
        } else if (name == "--loader-timeout-ms") {
            ok = ReadNumber(value, 0, 65535, &o.loaderTimeoutMs);
        } else if (name == "--new-firmware") {
            FirmwareVersion version{};
            ok = ParseVersion(value, version.data(), 3);
            // newFirmware is assigned whatever was parsed; a bad version still ends parsing with
            // an error below.
            o.newFirmware = version;
        } else if (name == "--hardware-type") {
            ok = ReadNumber(value, 0, 255, &o.hardwareType);
        } else if (name == "--region") {
            ok = ReadNumber(value, 0, 3, &o.region);
        } else if (name == "--flash-write-ms") {
            ok = ReadNumber(value, 0, 600000, &o.flashWriteMs);
        } else if (name == "--update-flash-busy") {
            ok = ReadNumber(value, -1, 1000000, &o.updateFlashBusy);
        } else if (name == "--update-flash-text") {
            ok = UnescapeText(value, &o.updateFlashText);
        } else if (name == "--update-flash-piece") {
            ok = ReadNumber(value, 1, 4000, &o.updateFlashPiece);
        } else if (name == "--update-flash-final-text") {
            ok = UnescapeText(value, &o.updateFlashFinalText);
        } else if (name == "--capture-dir") {
            o.captureDir = value;
        } else if (name == "--bus-devices") {
            ok = ParseBusDevices(value, &o.busDevices);
        } else if (name == "--bus-reboot-ms") {
            ok = ReadNumber(value, 0, 600000, &o.busRebootMs);
        } else if (name == "--bus-fault") {
            ok = ParseBusFault(value, &o);
        } else if (name == "--no-page") {
            // Each --no-page adds one page, so the option can be repeated.
            std::uint8_t page = 0;
            ok = ReadNumber(value, 0, 255, &page);
            o.noPages.push_back(page);
        } else if (name == "--terminal-flash-ms" || name == "--terminal-ncg-ms") {
            ok = ReadNumber(value, 0, 600000,
                            name == "--terminal-flash-ms" ? &o.terminalFlashMs : &o.terminalNcgMs);
        } else if (name == "--terminal-fault") {
            TerminalFault fault;
            ok = ParseTerminalFault(value, &fault);
            result->terminalFaults.push_back(fault);
        } else if (name == "--button-after-ms") {
            int ms = 0;
            ok = ReadNumber(value, 0, 600000, &ms);
            o.buttonAfterMs = ms;
        } else if (name == "--bootloader") {
            ok = ParseVersion(value, o.bootloader, 2);
        } else if (name == "--flash-size") {
            // The ll suffix keeps the upper bound 0xFFFFFFFF a long long, matching Number's range
            // type.
            ok = ReadNumber(value, 0, 0xFFFFFFFFll, &o.flashKb);
        } else if (name == "--internal-update-ms") {
            ok = ReadNumber(value, 0, 600000, &o.internalUpdateMs);
        } else if (name == "--notify") {
            // Beyond what SplitHostPort checks, a port of 0 is refused.
            ok = maker::SplitHostPort(value, &o.notifyHost, &o.notifyPort) && o.notifyPort != 0;
        } else if (name == "--notify-interval-ms") {
            ok = ReadNumber(value, 0, 3600000, &o.notifyIntervalMs);
        } else if (name == "--tag") {
            const std::optional<SimTag> tag = ParseTag(value);
            ok = tag.has_value();
            if (ok) {
                o.tags.push_back(*tag);
            }
        } else {
            *error = "unknown option " + name;
            return false;
        }
        if (!ok) {
            *error = "bad value for " + name + ": " + value;
            return false;
        }
    }
    // The --type check comes before the transport check, so an argument list missing both reports
    // --type.
    if (!typeGiven) {
        *error = "--type is required";
        return false;
    }
    // --pcsc-name alone does not count as a transport.
    if (!o.tcp && !o.rfc2217 && o.ptyLink.empty() && o.usbBus.empty()) {
        *error = "no transport: give --tcp, --pty, --rfc2217 or --usb-bus";
        return false;
    }
    return true;
}

}  // namespace sim
