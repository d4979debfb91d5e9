// The constants of the firmware update file ("*.vorn.fw.xml") in its two format versions, and
// the name tables its elements use: the controller texts of required versions and the port
// type texts.
//
// Thread-safety: constants only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

inline constexpr std::string_view kFirmwareDocumentType = "Reader Firmware Update File";

// The program's own version; a version-2 file may demand a newer one (min-tool-version).
inline constexpr std::string_view kUpdateToolVersionText = "08.02.00";

// Largest firmware file that is read; anything larger is refused before it is read whole.
inline constexpr std::uint64_t kMaxFirmwareFileSize = 64ull * 1024 * 1024;

// What differs between the two format versions.
struct FirmwareFileFormat {
    int formatVersion;              // 1 or 2
    std::uint32_t documentVersion;  // major << 8 | minor
    std::string_view defaultRoot;
    // The lowest document version read; version 2 reads its own version only.
    std::uint32_t lowestDocumentVersion;
    // Below `reader`: the element of a required controller version.
    std::u16string_view requiredVersionElement;

    bool IsVersion2() const { return formatVersion == 2; }
};

inline constexpr FirmwareFileFormat kFirmwareFileFormatV1{1, 0x0103, "VORN", 0x0102,
                                                          u"firmware-version"};
inline constexpr FirmwareFileFormat kFirmwareFileFormatV2{2, 0x0200, "ORVI", 0x0200,
                                                          u"min-firmware-version"};

// The `controller-type` attribute text of a required version, by controller type code; none
// for the codes that have no text (6 and everything above 8).
std::optional<std::string_view> RequiredVersionControllerText(std::uint32_t code);
// The controller type code of such a text (exact, case-sensitive); none for an unknown text.
std::optional<std::uint32_t> RequiredVersionControllerCode(std::string_view text);

struct FirmwarePortTypeText {
    std::string_view text;
    std::uint32_t bit;  // FirmwarePortTypeBits
};

// Every `port-type` text, in the order in which a writer names the bits (ascending bit; the
// LAN bit as "TCP", then "LAN").
std::span<const FirmwarePortTypeText> FirmwarePortTypeTexts();

// The FirmwarePortTypeBits bit of a `port-type` text; 0 for a text outside the table.
std::uint32_t FirmwarePortTypeBit(std::string_view text);

// Measures a firmware file before it is read: -132 when it is larger than
// kMaxFirmwareFileSize, else 0 with its size in `size` (UINT64_MAX when it cannot be
// measured; opening it then tells what is wrong).
int MeasureFirmwareFile(std::string_view fileName, std::uint64_t& size);
