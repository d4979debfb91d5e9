// The keys and checksum start values that the program carries, all in this one place.
//
// Each value has a built-in default and can be replaced through an environment setting, so
// that an installation can use keys of its own without a rebuild. A setting whose text does
// not have the expected form is refused with one line on stderr that names the setting and
// the expected form (never the text given) and the built-in value is kept. The values are
// secrets of the file formats: nothing may log, show or store them in the clear.
//
// Thread-safety: every accessor reads its setting once, on first use (a function-local
// static), and is safe from any thread, at any time: the keys are never destroyed, so a worker
// left behind that reads a file while the program exits still finds them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace program_keys {

inline constexpr std::size_t kFirmwareFileKeyLength = 8;
inline constexpr std::size_t kReaderLoginKeyDigits = 64;

// The key that a firmware update file's document checksum is continued over.
// Setting VORN_FIRMWARE_FILE_KEY: exactly 8 printable ASCII characters.
const std::string& FirmwareFileKey();

// The start value of a firmware update file's document checksum.
// Setting VORN_FIRMWARE_FILE_CRC_START: a 16-bit value as 1 to 4 hexadecimal digits,
// optionally after "0x".
std::uint32_t FirmwareFileCrcStart();

inline constexpr std::size_t kMasterDatabaseKeyLength = 8;

// The key that the reader master database's document checksum is continued over.
// Setting VORN_MASTER_DATABASE_KEY: exactly 8 printable ASCII characters.
const std::string& MasterDatabaseKey();

// The start value of the reader master database's document checksum.
// Setting VORN_MASTER_DATABASE_CRC_START: a 16-bit value as 1 to 4 hexadecimal digits,
// optionally after "0x".
std::uint32_t MasterDatabaseCrcStart();

// The reader login key that new connection settings offer: a 32-byte key (key type 2) as
// hexadecimal text.
// Setting VORN_READER_LOGIN_KEY: exactly 64 hexadecimal digits.
const std::string& ReaderLoginKey();

// --- Forms of the settings ------------------------------------------------------------------

// `length` printable ASCII characters (0x20 to 0x7E), nothing else.
std::optional<std::string> ParseTextKey(std::string_view text, std::size_t length);
// 1 to 4 hexadecimal digits, optionally after "0x" or "0X".
std::optional<std::uint32_t> ParseCrcStart(std::string_view text);
// Exactly `digits` hexadecimal digits (either case), nothing else.
std::optional<std::string> ParseHexKey(std::string_view text, std::size_t digits);

// The value of one setting: the parsed text of environment variable `variable`, or `builtIn`
// when it is unset or empty. A text that `parse` refuses prints one line to stderr naming
// the variable and `expectedForm` and yields `builtIn`.
template <typename T, typename Parse>
T ResolveProgramKey(const char* variable, const T& builtIn, Parse parse,
                    std::string_view expectedForm) {
    const char* text = std::getenv(variable);
    if (text == nullptr || *text == '\0') {
        return builtIn;
    }
    if (std::optional<T> value = parse(std::string_view(text))) {
        return *value;
    }
    std::fprintf(stderr, "%s is not valid (expected %.*s); the built-in value is used.\n", variable,
                 static_cast<int>(expectedForm.size()), expectedForm.data());
    return builtIn;
}

}  // namespace program_keys
