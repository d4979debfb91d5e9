/*
 * Turns element values back into numbers and gives the date and time of writing. Every number
 * reader goes through ReadDigits, which takes only digits of its base and gives up as soon as the
 * value passes the caller's limit, so a text is read whole or not at all. The public readers only
 * trim blanks and strip a sign or "0x" first.
 */
#include "xml/reader_file_text.h"

#include <array>
#include <ctime>

#include "platform/ascii.h"

namespace {

int DigitValue(char c, int base) {
    const int value = platform::HexDigitValue(c);
    // HexDigitValue serves every base; a digit at or above `base`, such as 'A' in base 10, is
    // refused here.
    return value < base ? value : -1;
}

// Digits of `base` only, at least one, value at most `limit`.
std::optional<std::uint64_t> ReadDigits(std::string_view digits, int base, std::uint64_t limit) {
    if (digits.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (char c : digits) {
        const int digit = DigitValue(c, base);
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        // Checking after every digit keeps the value below limit times base, far under 2^64;
        // "4294967296" with the 32-bit limit is refused at its last digit.
        if (value > limit) {
            return std::nullopt;
        }
    }
    return value;
}

std::string Strftime(const std::tm& when, const char* format) {
    std::array<char, 128> text{};
    const std::size_t length = std::strftime(text.data(), text.size(), format, &when);
    // strftime answers 0 when the text does not fit the buffer, which gives an empty string.
    return std::string(text.data(), length);
}

}  // namespace

WritingTime LocalWritingTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {Strftime(local, "%x"), Strftime(local, "%X")};
}

std::string_view FirstWord(std::string_view text) {
    while (!text.empty() && platform::IsAsciiSpace(text.front())) {
        text.remove_prefix(1);
    }
    std::size_t length = 0;
    while (length < text.size() && !platform::IsAsciiSpace(text[length])) {
        ++length;
    }
    return text.substr(0, length);
}

std::optional<std::uint32_t> ReadDecimalU32(std::string_view text) {
    text = platform::TrimmedAsciiSpace(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    const auto value = ReadDigits(text, 10, 0xFFFFFFFFu);
    return value ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*value)) : std::nullopt;
}

std::optional<std::int32_t> ReadDecimalI32(std::string_view text) {
    text = platform::TrimmedAsciiSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // The negative limit is one higher so "-2147483648" reads; its magnitude is negated in 64 bits
    // and the result then fits 32.
    const auto value = ReadDigits(text, 10, negative ? 0x80000000u : 0x7FFFFFFFu);
    if (!value) {
        return std::nullopt;
    }
    const auto magnitude = static_cast<std::int64_t>(*value);
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::optional<std::uint32_t> ReadHexU32(std::string_view text) {
    text = platform::TrimmedAsciiSpace(text);
    // The prefix is stripped only when something follows it; "0x" alone goes to ReadDigits as it
    // stands.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
    }
    const auto value = ReadDigits(text, 16, 0xFFFFFFFFu);
    return value ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*value)) : std::nullopt;
}

std::optional<std::uint32_t> ReadFirmwareVersion(std::string_view text) {
    text = platform::TrimmedAsciiSpace(text);
    std::uint32_t version = 0;
    for (int part = 0; part < 3; ++part) {
        const std::size_t point = part < 2 ? text.find('.') : text.size();
        if (point == std::string_view::npos) {
            return std::nullopt;
        }
        const auto number = ReadDigits(text.substr(0, point), 10, 255);
        if (!number) {
            return std::nullopt;
        }
        version = version << 8 | static_cast<std::uint32_t>(*number);
        text.remove_prefix(part < 2 ? point + 1 : point);
    }
    return version;
}
