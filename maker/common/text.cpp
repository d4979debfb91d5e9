/*
 * Small text helpers: bounded copying into C buffers, strict parsing of decimal and hexadecimal
 * numbers after trimming ASCII space, and printf-style formatting into a std::string.
 */
#include "maker/common/text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/ascii.h"

namespace maker {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return platform::EqualsIgnoringCase(a, b);
}

std::size_t CopyText(char* out, std::size_t capacity, std::string_view text) {
    if (out == nullptr || capacity == 0) {
        return 0;
    }
    // Truncates to leave room for the NUL: with capacity 4, "hello" copies "hel" and returns 3.
    const std::size_t count = text.size() < capacity ? text.size() : capacity - 1;
    std::memcpy(out, text.data(), count);
    out[count] = '\0';
    return count;
}

std::optional<long long> ParseDecimal(std::string_view text, long long min, long long max) {
    text = platform::TrimmedAsciiSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Eighteen digits stay below the largest long long, so the loop cannot overflow. A lone sign
    // leaves nothing and is refused.
    if (text.empty() || text.size() > 18) {
        return std::nullopt;
    }
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    if (negative) {
        value = -value;
    }
    // The range is checked after the sign is applied, so " -42 " parses only when min allows
    // negatives.
    if (value < min || value > max) {
        return std::nullopt;
    }
    return value;
}

std::optional<unsigned long> ParseHex32(std::string_view text) {
    text = platform::TrimmedAsciiSpace(text);
    // At most eight hex digits, so the value fits in 32 bits.
    if (text.empty() || text.size() > 8) {
        return std::nullopt;
    }
    unsigned long value = 0;
    for (char c : text) {
        const int digit = platform::HexDigitValue(c);
        if (digit < 0) {
            return std::nullopt;
        }
        value = (value << 4) | static_cast<unsigned long>(digit);
    }
    return value;
}

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // The sizing call consumes its va_list, so it works on a copy and the original stays for the
    // real write.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) {
        // size() + 1 lets vsnprintf put its terminator in the string's own NUL slot. A negative
        // length from a failed format gives an empty string.
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    va_end(args);
    return text;
}

}  // namespace maker
