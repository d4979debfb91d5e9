/*
 * Reads decimal numbers from element texts. ScanOne skips blanks, takes a sign and digits, and
 * tracks the value modulo 2^32 along with whether it ever passed 32 bits. ScanDottedNumbers chains
 * such scans across single points, the version helpers pack the parts one byte each, and
 * ScanCheckedDecimal refuses overflow and negatives instead of wrapping.
 */
#include "xml/decimal_text.h"

#include <array>
#include <cstdint>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

struct ScannedNumber {
    std::uint32_t low = 0;  // the magnitude modulo 2^32
    bool beyond32Bits = false;
    bool negative = false;
};

// One number at `pos`; false when no digit follows the blanks and the sign.
bool ScanOne(std::string_view text, std::size_t& pos, ScannedNumber& number) {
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
    ScannedNumber scanned{0, false, negative};
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        // The 64-bit sum cannot overflow: low is below 2^32, so low * 10 + 9 stays far below 2^64.
        const std::uint64_t next =
            std::uint64_t{scanned.low} * 10u + static_cast<std::uint64_t>(text[i] - '0');
        // The flag is sticky, so a value that passed 32 bits stays marked even when the wrapped
        // low part is small again.
        scanned.beyond32Bits = scanned.beyond32Bits || next > UINT32_MAX;
        scanned.low = static_cast<std::uint32_t>(next);
    }
    number = scanned;
    pos = i;
    return true;
}

// The number kept modulo 2^32, as the formats read it.
bool ScanOne(std::string_view text, std::size_t& pos, std::uint32_t& value) {
    ScannedNumber number;
    if (!ScanOne(text, pos, number)) {
        return false;
    }
    // Unsigned negation wraps: "-1" gives 0xFFFFFFFF and "-0" gives 0.
    value = number.negative ? 0u - number.low : number.low;
    return true;
}

}  // namespace

int ScanDottedNumbers(std::string_view text, std::span<std::uint32_t> numbers) {
    std::size_t pos = 0;
    int count = 0;
    for (std::uint32_t& number : numbers) {
        if (count > 0) {
            // Any character other than a point ends the list: "1.3x" reads 1 and 3 and returns 2.
            if (pos >= text.size() || text[pos] != '.') {
                break;
            }
            ++pos;
        }
        // Blanks after a point are accepted because ScanOne skips them; "1..2" stops after the
        // first number and returns 1.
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
    // Each part keeps only its low byte: "1.3" gives 0x0103, and "300.2" gives 44 << 8 | 2 =
    // 0x2C02.
    return (parts[0] & 0xFF) << 8 | (parts[1] & 0xFF);
}

std::uint32_t ScanThreePartVersion(std::string_view text) {
    std::array<std::uint32_t, 3> parts{};
    ScanDottedNumbers(text, parts);
    return (parts[0] & 0xFF) << 16 | (parts[1] & 0xFF) << 8 | (parts[2] & 0xFF);
}

bool ScanCheckedDecimal(std::string_view text, std::uint32_t& value) {
    std::size_t pos = 0;
    ScannedNumber number;
    if (!ScanOne(text, pos, number)) {
        // An empty or non-numeric text is not an error; it reads as 0.
        value = 0;
        return true;
    }
    // "-0" passes because its magnitude is 0, while "-5" and "4294967296" fail.
    if (number.beyond32Bits || (number.negative && number.low != 0)) {
        return false;
    }
    value = number.low;
    return true;
}
