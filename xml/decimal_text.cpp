#include "xml/decimal_text.h"

#include <array>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// One number at `pos`; false when no digit follows the blanks and the sign.
bool ScanOne(std::string_view text, std::size_t& pos, std::uint32_t& value) {
    std::size_t i = pos;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || !IsDigit(text[i])) {
        return false;
    }
    std::uint32_t result = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        result = result * 10u + static_cast<std::uint32_t>(text[i] - '0');
    }
    value = negative ? 0u - result : result;
    pos = i;
    return true;
}

}  // namespace

int ScanDottedNumbers(std::string_view text, std::span<std::uint32_t> numbers) {
    std::size_t pos = 0;
    int count = 0;
    for (std::uint32_t& number : numbers) {
        if (count > 0) {
            if (pos >= text.size() || text[pos] != '.') {
                break;
            }
            ++pos;
        }
        if (!ScanOne(text, pos, number)) {
            break;
        }
        ++count;
    }
    return count;
}

std::uint32_t ScanMajorMinor(std::string_view text) {
    std::array<std::uint32_t, 2> parts{};
    ScanDottedNumbers(text, parts);
    return (parts[0] & 0xFF) << 8 | (parts[1] & 0xFF);
}

std::uint32_t ScanThreePartVersion(std::string_view text) {
    std::array<std::uint32_t, 3> parts{};
    ScanDottedNumbers(text, parts);
    return (parts[0] & 0xFF) << 16 | (parts[1] & 0xFF) << 8 | (parts[2] & 0xFF);
}
