/*
 * Defines the built-in keys and checksum start values, the parsers for their settings, and one
 * accessor per value. Each accessor resolves its value through ResolveProgramKey on its first call
 * and keeps the result in a function-local static. The string results live in NeverDestroyed
 * wrappers, so the returned references outlive static destruction.
 */
#include "datamodel/program_keys.h"

#include "platform/ascii.h"
#include "platform/never_destroyed.h"

namespace program_keys {

namespace {

// Built-in values. Files written with one key verify only with the same key, so these change
// only together with every firmware file made for the program and with the shipped master
// database.
constexpr std::string_view kBuiltInFirmwareFileKey = "Vn7#qR2k";
constexpr std::uint32_t kBuiltInFirmwareFileCrcStart = 0x4E37;
constexpr std::string_view kBuiltInMasterDatabaseKey = "mD8!vR3q";
constexpr std::uint32_t kBuiltInMasterDatabaseCrcStart = 0xB5C3;

// Offered to readers that ask for a login; the user may enter another key in the wizard.
constexpr std::string_view kBuiltInReaderLoginKey =
    "57D374B14686B318C74455B300AE3BE056CCC97CA49199E61B062E453C0397B3";

// Each built-in value must have the form its own setting parser demands, so a changed default of
// the wrong length fails to build.
static_assert(kBuiltInFirmwareFileKey.size() == kFirmwareFileKeyLength);
static_assert(kBuiltInMasterDatabaseKey.size() == kMasterDatabaseKeyLength);
static_assert(kBuiltInReaderLoginKey.size() == kReaderLoginKeyDigits);

bool IsPrintableAscii(char c) {
    // Space through tilde only; control characters, DEL and bytes above 0x7F are refused, whether
    // char is signed or not.
    return c >= 0x20 && c <= 0x7E;
}

}  // namespace

std::optional<std::string> ParseTextKey(std::string_view text, std::size_t length) {
    if (text.size() != length) {
        return std::nullopt;
    }
    for (const char c : text) {
        if (!IsPrintableAscii(c)) {
            return std::nullopt;
        }
    }
    return std::string(text);
}

std::optional<std::uint32_t> ParseCrcStart(std::string_view text) {
    // The prefix goes before the length check, so "0x1A2B" passes with four digits, and a bare
    // "0x" leaves empty text, which is refused.
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
    }
    // Four digits at most keep the value within 16 bits, so the shift below never overflows.
    if (text.empty() || text.size() > 4) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (const char c : text) {
        const int digit = platform::HexDigitValue(c);
        if (digit < 0) {
            return std::nullopt;
        }
        // For "1A2B" the value runs 0x1, 0x1A, 0x1A2, then 0x1A2B.
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

std::optional<std::string> ParseHexKey(std::string_view text, std::size_t digits) {
    if (text.size() != digits) {
        return std::nullopt;
    }
    for (const char c : text) {
        if (platform::HexDigitValue(c) < 0) {
            return std::nullopt;
        }
    }
    // The text is returned as given; the case of its digits is not changed.
    return std::string(text);
}

const std::string& FirmwareFileKey() {
    // The lambda fixes the required length for the shared parser; an unset, empty or refused
    // setting yields a copy of the built-in text.
    static const platform::NeverDestroyed<std::string> key(ResolveProgramKey(
        "VORN_FIRMWARE_FILE_KEY", std::string(kBuiltInFirmwareFileKey),
        [](std::string_view text) { return ParseTextKey(text, kFirmwareFileKeyLength); },
        "8 printable ASCII characters"));
    return key.Get();
}

std::uint32_t FirmwareFileCrcStart() {
    static const std::uint32_t start =
        ResolveProgramKey("VORN_FIRMWARE_FILE_CRC_START", kBuiltInFirmwareFileCrcStart,
                          ParseCrcStart, "1 to 4 hexadecimal digits");
    return start;
}

const std::string& MasterDatabaseKey() {
    static const platform::NeverDestroyed<std::string> key(ResolveProgramKey(
        "VORN_MASTER_DATABASE_KEY", std::string(kBuiltInMasterDatabaseKey),
        [](std::string_view text) { return ParseTextKey(text, kMasterDatabaseKeyLength); },
        "8 printable ASCII characters"));
    return key.Get();
}

std::uint32_t MasterDatabaseCrcStart() {
    static const std::uint32_t start =
        ResolveProgramKey("VORN_MASTER_DATABASE_CRC_START", kBuiltInMasterDatabaseCrcStart,
                          ParseCrcStart, "1 to 4 hexadecimal digits");
    return start;
}

const std::string& ReaderLoginKey() {
    static const platform::NeverDestroyed<std::string> key(ResolveProgramKey(
        "VORN_READER_LOGIN_KEY", std::string(kBuiltInReaderLoginKey),
        [](std::string_view text) { return ParseHexKey(text, kReaderLoginKeyDigits); },
        "64 hexadecimal digits"));
    return key.Get();
}

}  // namespace program_keys
