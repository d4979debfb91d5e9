// vorn-sample-firmware: writes sample firmware update files for a reader type, in both format
// versions, for the demo and the update tests.
//
//   vorn-sample-firmware --type N --out DIR [--controllers 2,3] [--controller-version 1.2.3]
//       [--image-size BYTES] [--seed N] [--partitions N] [--port-types BITS]
//       [--cpu-info MANUFACTURER,CHIP,REVISIONS,FLASH_KB] [--reader-revisions 0,1]
//       [--reader-assemblies 0] [--banks 1,2] [--region 1] [--sub-type 1,2] [--acc-reset 1]
//       [--rfc-reset 1]
//
// Numbers are decimal or hexadecimal after "0x". Prints the path of every file written; exits
// with 0, or 2 for a bad command line, or 1 when a file cannot be written.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datamodel/qsdm_base.h"
#include "sim/sample_firmware/sample_firmware.h"
#include "xml/fw_update_error_codes.h"

namespace {

// Printed to stdout for --help and appended to every refusal on stderr.
constexpr const char* kUsage =
    "usage: vorn-sample-firmware --type N --out DIR [--controllers LIST]\n"
    "           [--controller-version TEXT] [--image-size BYTES] [--seed N] [--partitions N]\n"
    "           [--port-types BITS] [--cpu-info MANUFACTURER,CHIP,REVISIONS,FLASH_KB]\n"
    "           [--reader-revisions LIST] [--reader-assemblies LIST] [--banks LIST]\n"
    "           [--region 1|2] [--sub-type LIST] [--acc-reset 0|1]\n"
    "           [--rfc-reset 0|1]\n"
    "LIST is numbers joined by commas; numbers are decimal or hexadecimal after 0x.\n";

// A leading "0x" or "0X" switches to base 16, and the whole text must be consumed. Example: "0x1F"
// gives 31, but "12a" fails because parsing stops at 'a'. An empty text, or "0x" alone, is
// refused, and so is a value too large for 64 bits.
std::optional<std::uint64_t> ParseNumber(std::string_view text) {
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Splits at each comma and requires every piece to parse. "2,0x3" gives {2, 3}, while "1,,2" and a
// trailing comma are refused because an empty piece fails ParseNumber. A text without commas gives
// a one-element list.
std::optional<std::vector<std::uint64_t>> ParseList(std::string_view text) {
    std::vector<std::uint64_t> values;
    while (true) {
        const std::size_t comma = text.find(',');
        const std::optional<std::uint64_t> value = ParseNumber(text.substr(0, comma));
        if (!value) {
            return std::nullopt;
        }
        values.push_back(*value);
        if (comma == std::string_view::npos) {
            return values;
        }
        text.remove_prefix(comma + 1);
    }
}

// Appends to `out` without clearing it. On a value above `max`, it returns false and leaves the
// values before it already appended.
template <typename T>
bool Narrow(const std::vector<std::uint64_t>& values, std::uint64_t max, std::vector<T>& out) {
    for (const std::uint64_t value : values) {
        if (value > max) {
            return false;
        }
        out.push_back(static_cast<T>(value));
    }
    return true;
}

// Returns 2, the bad-command-line exit code, so callers can return its result from main.
int Refuse(const char* option, const char* why) {
    std::fprintf(stderr, "vorn-sample-firmware: %s: %s\n%s", option, why, kUsage);
    return 2;
}

}  // namespace

// Options come in pairs of name and value. Any --help or -h met before an error prints the usage
// and exits 0, even after other options.
int main(int argc, char** argv) {
    sim::SampleFirmwareOptions options;
    std::string folder;
    bool typeGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--help" || option == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // An option given as the last argument has no value.
        if (i + 1 >= argc) {
            return Refuse(argv[i], "a value is missing");
        }
        const char* value = argv[++i];
        // Every value is parsed both ways up front, and each branch uses the form it needs. A
        // plain number also parses as a one-element list.
        const std::optional<std::uint64_t> number = ParseNumber(value);
        const std::optional<std::vector<std::uint64_t>> list = ParseList(value);
        if (option == "--type") {
            // Type 0 and anything above 0xFFFF are refused.
            if (!number || *number == 0 || *number > 0xFFFF) {
                return Refuse(argv[i - 1], "a reader type code is expected");
            }
            options.readerType = static_cast<std::uint32_t>(*number);
            typeGiven = true;
        } else if (option == "--out") {
            folder = value;
        } else if (option == "--controller-version") {
            // The text's length must stay below the part's version capacity.
            if (std::strlen(value) >= FwUpdControllerPart::kFirmwareVersionCapacity) {
                return Refuse(argv[i - 1], "at most 63 characters");
            }
            options.controllerVersion = value;
        } else if (option == "--image-size") {
            if (!number || *number == 0 || *number > sim::kMaxSampleImageSize) {
                return Refuse(argv[i - 1], "1 byte to 8 MiB");
            }
            options.imageSize = static_cast<std::size_t>(*number);
        } else if (option == "--seed") {
            if (!number) {
                return Refuse(argv[i - 1], "a number is expected");
            }
            options.seed = *number;
        } else if (option == "--partitions") {
            if (!number || *number == 0 || *number > 255) {
                return Refuse(argv[i - 1], "1 to 255 partitions");
            }
            options.partitions = static_cast<std::uint32_t>(*number);
        } else if (option == "--port-types") {
            if (!number || *number > 0xFF) {
                return Refuse(argv[i - 1], "port type bits 0x00 to 0xFF are expected");
            }
            options.portTypes = static_cast<std::uint32_t>(*number);
        } else if (option == "--controllers") {
            // Narrow appends straight into options.controllers, and then every code collected so
            // far must pass IsFwControllerType.
            if (!list || !Narrow(*list, 0xFFFFFFFF, options.controllers) ||
                !std::all_of(options.controllers.begin(), options.controllers.end(),
                             IsFwControllerType)) {
                return Refuse(argv[i - 1], "controller type codes (1 to 10, module banks)");
            }
        } else if (option == "--cpu-info") {
            std::vector<std::uint32_t> fields;
            // Exactly four numbers, taken in the order manufacturer, chip, revisions, flash size.
            if (!list || list->size() != 4 || !Narrow(*list, 0xFFFFFFFF, fields)) {
                return Refuse(argv[i - 1], "four numbers are expected");
            }
            options.cpuInfo = sim::SampleCpuInfo{fields[0], fields[1], fields[2], fields[3]};
        } else if (option == "--reader-revisions" || option == "--reader-assemblies") {
            std::vector<std::uint8_t> bytes;
            if (!list || !Narrow(*list, 0xFF, bytes)) {
                return Refuse(argv[i - 1], "numbers 0 to 255 are expected");
            }
            if (option == "--reader-revisions") {
                options.readerRevisions = bytes;
            } else {
                options.readerAssemblies = bytes;
            }
        } else if (option == "--banks" || option == "--sub-type") {
            std::vector<std::uint32_t> values;
            if (!list || !Narrow(*list, 0xFFFFFFFF, values)) {
                return Refuse(argv[i - 1], "numbers up to 0xFFFFFFFF are expected");
            }
            (option == "--banks" ? options.banks : options.subTypes) = values;
        } else if (option == "--region") {
            // Only 0 to 3 are accepted; 0 is still stored as an explicit region.
            if (!number || *number > 3) {
                return Refuse(argv[i - 1], "a regulation 0 to 3 is expected");
            }
            options.region = static_cast<std::uint32_t>(*number);
        } else if (option == "--acc-reset" || option == "--rfc-reset") {
            // Only 0 or 1; the value then becomes the flag's boolean.
            if (!number || *number > 1) {
                return Refuse(argv[i - 1], "0 or 1 is expected");
            }
            (option == "--acc-reset" ? options.accReset : options.rfcReset) = *number == 1;
        } else {
            return Refuse(argv[i - 1], "unknown option");
        }
    }
    // Checked only after every option is read, and an empty --out value counts as missing.
    if (!typeGiven || folder.empty()) {
        return Refuse("--type and --out", "both are required");
    }
    std::error_code error;
    // A folder that already exists is not an error; only a failure to create it stops the run with
    // exit code 1.
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "vorn-sample-firmware: cannot make %s: %s\n", folder.c_str(),
                     error.message().c_str());
        return 1;
    }
    std::vector<std::string> written;
    // WriteSampleFirmware returns 0 on success and an error code otherwise.
    if (const int code = sim::WriteSampleFirmware(options, folder, written); code != 0) {
        char text[kQsdmErrorTextCapacity];
        // Codes in the firmware-update range, which runs downward from kFwUpdFirstErrorCode to
        // kFwUpdLastReservedCode, get their text from FirmwareUpdateErrorText; every other code
        // uses QSDM_Base's text.
        if (code <= kFwUpdFirstErrorCode && code >= kFwUpdLastReservedCode) {
            FirmwareUpdateErrorText(text, code);
        } else {
            QSDM_Base::GetErrorText(text, code);
        }
        std::fprintf(stderr, "vorn-sample-firmware: %s\n", text);
        return 1;
    }
    // Paths are printed only after both files are written; on failure nothing is printed.
    for (const std::string& path : written) {
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
