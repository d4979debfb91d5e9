/*
 * Turns the seven-field access-constant text into a byte address, a memory ID, or the same
 * constant rewritten for the working memory. ParseAccessConstant is the one parser that all three
 * Qsdm functions share. It reads each field by hand the way a "%d" scan would, but clamps numbers
 * that are too large instead of overflowing. The parser dereferences its argument without a check,
 * so each Qsdm function tests for null text before calling it.
 */
#include "datamodel/access_constant.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "datamodel/error_codes.h"
#include "datamodel/memory_image.h"

namespace {

// The C-locale white space that "%d" skips: space and the codes 9 to 13 (tab, newline, vertical
// tab, form feed, carriage return).
bool IsScanBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c) {
    // The subtraction turns characters below '0' into negative values, which the unsigned cast
    // makes large; for example '/' gives 255. One comparison therefore covers both ends of the
    // range.
    return static_cast<unsigned char>(c - '0') <= 9;
}

// Beyond this the magnitude only has to stay clamped; one more than INT_MAX keeps INT_MIN.
constexpr long long kMagnitudeCap = static_cast<long long>(INT_MAX) + 1;

}  // namespace

AccessConstantFields ParseAccessConstant(const char* text) {
    // All start at 0, so a field the scan never reaches stays 0.
    int values[7] = {};
    const char* p = text;
    // Each pass is one "%d": optional blanks, an optional sign, decimal digits.
    for (int& value : values) {
        while (IsScanBlank(*p)) {
            ++p;
        }
        // The sign is consumed before the digit check; a sign with no digit after it ends the scan
        // and leaves this field 0.
        const bool negative = *p == '-';
        if (*p == '+' || *p == '-') {
            ++p;
        }
        // Ends the whole scan; this field and every later one keep 0, matching a "%d" scan that
        // stops at the first failed conversion.
        if (!IsDigit(*p)) {
            break;
        }
        long long magnitude = 0;
        do {
            // Clamped at every step, so the long long never overflows; "99999999999" stops at
            // 2147483648.
            magnitude = std::min(magnitude * 10 + (*p - '0'), kMagnitudeCap);
            ++p;
        } while (IsDigit(*p));
        // A negative magnitude of 2147483648 becomes INT_MIN exactly, while a positive one is
        // clamped to INT_MAX.
        value = static_cast<int>(negative ? -magnitude : std::min(magnitude, kMagnitudeCap - 1));
    }
    return {values[0], values[1], values[2], values[3], values[4], values[5], values[6]};
}

int QsdmAccessConstantToAddress(const char* ac, int blockSize) {
    if (ac == nullptr) {
        return kQsdmErrNullPointer;
    }
    // Any other block size is refused before the text is parsed.
    if (blockSize != 4 && blockSize != 16 && blockSize != 32) {
        return kQsdmErrBlockSize;
    }
    const AccessConstantFields fields = ParseAccessConstant(ac);
    // Computed in long long so the product cannot overflow; "03 03 02 08 01 00 00" with a block
    // size of 16 gives 2 × 16 + 8 = 40.
    const long long address = static_cast<long long>(fields.block) * blockSize + fields.byteOffset;
    if (address < INT_MIN || address > INT_MAX) {
        return kQsdmErrArrayBoundary;
    }
    return static_cast<int>(address);
}

int QsdmAccessConstantToMemoryId(const char* ac) {
    if (ac == nullptr) {
        return kQsdmErrNullPointer;
    }
    return ParseAccessConstant(ac).memoryId;
}

const char* QsdmEepromToRamAccessConstant(const char* ac) {
    // Seven fields of at most 11 characters, six blanks and the terminator.
    thread_local char text[7 * 11 + 6 + 1];
    // Left all zero for null text, which prints as "00 00 00 00 00 00 00".
    AccessConstantFields fields;
    if (ac != nullptr) {
        fields = ParseAccessConstant(ac);
        // Only the two permanent memories are mapped to their working copies; every other ID is
        // written back as read.
        if (fields.memoryId == kMemoryConfigPermanent) {
            fields.memoryId = kMemoryConfigWorking;
        } else if (fields.memoryId == kMemoryAccConfigPermanent) {
            fields.memoryId = kMemoryAccConfigWorking;
        }
    }
    // %02d pads to at least two digits; wider values, such as 123 or negative numbers, are printed
    // in full.
    std::snprintf(text, sizeof text, "%02d %02d %02d %02d %02d %02d %02d", fields.family,
                  fields.memoryId, fields.block, fields.byteOffset, fields.byteCount,
                  fields.bitOffset, fields.bitCount);
    return text;
}
