/*
 * Holds the lookup tables for the firmware file's element texts and the size check made before a
 * file is read. Controller and port-type lookups scan small fixed tables in a linear pass.
 */
#include "xml/fw_update_file_format.h"

#include <array>
#include <filesystem>
#include <string>
#include <utility>

#include "datamodel/error_codes.h"
#include "xml/fw_update_records.h"

namespace {

constexpr std::array<std::pair<std::uint32_t, std::string_view>, 7> kControllerTexts = {{
    {kFwControllerFpga, "FPGA"},
    {kFwControllerRfc, "RFC"},
    {kFwControllerAcc, "ACC"},
    {kFwControllerBootloader, "BL"},
    {kFwControllerKeyboard, "KB"},
    {kFwControllerScr, "SCR"},
    {kFwControllerWlan, "WLAN"},
}};

// "TCP" and "LAN" both map to the LAN bit, so the text-to-bit mapping is many-to-one.
constexpr std::array<FirmwarePortTypeText, 7> kPortTexts = {{
    {"Serial", kFirmwarePortSerial},
    {"Serial_RS4xx", kFirmwarePortSerialRs4xx},
    {"TCP", kFirmwarePortLan},
    {"LAN", kFirmwarePortLan},
    {"WLAN", kFirmwarePortWlan},
    {"USB", kFirmwarePortUsb},
    {"Bluetooth", kFirmwarePortBluetooth},
}};

}  // namespace

std::optional<std::string_view> RequiredVersionControllerText(std::uint32_t code) {
    for (const auto& [known, text] : kControllerTexts) {
        if (known == code) {
            return text;
        }
    }
    return std::nullopt;
}

std::optional<std::uint32_t> RequiredVersionControllerCode(std::string_view text) {
    for (const auto& [code, known] : kControllerTexts) {
        if (known == text) {
            return code;
        }
    }
    return std::nullopt;
}

std::span<const FirmwarePortTypeText> FirmwarePortTypeTexts() {
    return kPortTexts;
}

// An unknown text yields 0, which sets no port bit.
std::uint32_t FirmwarePortTypeBit(std::string_view text) {
    for (const auto& [known, bit] : kPortTexts) {
        if (known == text) {
            return bit;
        }
    }
    return 0;
}

int MeasureFirmwareFile(std::string_view fileName, std::uint64_t& size) {
    std::error_code error;
    // The error_code overload does not throw. On failure the size is UINT64_MAX and the result is
    // still 0, so opening the file reports the problem.
    const std::uintmax_t measured = std::filesystem::file_size(std::string(fileName), error);
    size = error ? UINT64_MAX : measured;
    return !error && measured > kMaxFirmwareFileSize ? int{kQsdmErrFileRead} : int{kQsdmOk};
}
