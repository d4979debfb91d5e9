/*
 * Resolves the master database key and the checksum start value, once each. A well-formed
 * environment setting replaces the built-in value, and a malformed one is reported on stderr and
 * ignored. Resolve does the shared lookup, while ParseKey and ParseCrcStart decide the form.
 */
#include "xml/master_database_key.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace program_keys {

namespace {

// Built-in values. A database written with one key verifies only with the same key, so these
// change only together with the shipped database file.
constexpr std::string_view kBuiltInMasterDatabaseKey = "mD8!vR3q";
constexpr std::uint32_t kBuiltInMasterDatabaseCrcStart = 0xB5C3;

// Holds the built-in key to the length that ParseKey demands of a setting.
static_assert(kBuiltInMasterDatabaseKey.size() == kMasterDatabaseKeyLength);

std::optional<std::string> ParseKey(std::string_view text) {
    if (text.size() != kMasterDatabaseKeyLength) {
        return std::nullopt;
    }
    for (const char c : text) {
        // Only printable ASCII, space through tilde, passes.
        if (c < 0x20 || c > 0x7E) {
            return std::nullopt;
        }
    }
    return std::string(text);
}

std::optional<std::uint32_t> ParseCrcStart(std::string_view text) {
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
    }
    // After the prefix, 1 to 4 digits keep the value within 16 bits, and "0x" alone is refused.
    // For example, "0x1f" gives 0x1F.
    if (text.empty() || text.size() > 4) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

template <typename T, typename Parse>
T Resolve(const char* variable, const T& builtIn, Parse parse, const char* expectedForm) {
    const char* text = std::getenv(variable);
    // An unset or empty setting selects the built-in value without a message.
    if (text == nullptr || *text == '\0') {
        return builtIn;
    }
    if (std::optional<T> value = parse(std::string_view(text))) {
        return *value;
    }
    // Only the setting's name is printed, never its text.
    std::fprintf(stderr, "%s is not valid (expected %s); the built-in value is used.\n", variable,
                 expectedForm);
    return builtIn;
}

}  // namespace

const std::string& MasterDatabaseKey() {
    // A function-local static is initialized once and thread-safely, so the environment is read
    // only on first use.
    static const std::string key =
        Resolve("VORN_MASTER_DATABASE_KEY", std::string(kBuiltInMasterDatabaseKey), ParseKey,
                "8 printable ASCII characters");
    return key;
}

std::uint32_t MasterDatabaseCrcStart() {
    static const std::uint32_t start =
        Resolve("VORN_MASTER_DATABASE_CRC_START", kBuiltInMasterDatabaseCrcStart, ParseCrcStart,
                "1 to 4 hexadecimal digits");
    return start;
}

}  // namespace program_keys
