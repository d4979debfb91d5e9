/*
 * Converts between hexadecimal text and bytes or big-endian numbers, and reads the clock used for
 * time-outs. Parsing goes through QsdmHexTextToBytes, which checks the pointers, an empty or odd
 * length and the output size before pairing characters with QsdmHexPairToByte. QsdmHexTextToU32
 * and QsdmHexStringToBytes add their own checks on top of it; the latter first filters the text to
 * its hex digits with QsdmExtractHexDigits. Formatting splits a value into bytes, most significant
 * first, with BigEndianBytes and writes two upper-case digits per byte through WriteHexPair.
 */
#include "datamodel/hex_text.h"

#include <cstring>
#include <vector>

#include "datamodel/error_codes.h"
#include "platform/ascii.h"
#include "platform/clock.h"

namespace {

// A hex digit's value; 0 for any other character.
unsigned NibbleOf(char c) {
    const int value = platform::HexDigitValue(c);
    return value < 0 ? 0 : static_cast<unsigned>(value);
}

// Writes exactly 2 x length characters and no terminating zero; the caller supplies the room and
// the zero. For example, the byte 0x3A becomes '3' 'A'.
void WriteHexDigits(const unsigned char* data, int length, char* text) {
    for (int i = 0; i < length; ++i) {
        datamodel::WriteHexPair(data[i], text + 2 * i);
    }
}

// The bytes of `value`, most significant first.
template <typename Number>
void BigEndianBytes(Number value, unsigned char* out) {
    // For example, the 32-bit value 0x12345678 gives shifts of 24, 16, 8 and 0, producing 12 34 56
    // 78. The cast keeps only the low byte of each shifted value.
    for (std::size_t i = 0; i < sizeof(Number); ++i) {
        out[i] = static_cast<unsigned char>(value >> (8 * (sizeof(Number) - 1 - i)));
    }
}

// Every byte is written, so leading zeros stay: the 32-bit value 0x1F gives "0000001F" and a
// 64-bit value always gives 16 digits.
template <typename Number>
int NumberToHexString(Number value, std::string* text) {
    if (text == nullptr) {
        return kQsdmErrNullPointer;
    }
    unsigned char bytes[sizeof(Number)];
    BigEndianBytes(value, bytes);
    return QsdmBytesToHexString(bytes, sizeof bytes, text);
}

}  // namespace

unsigned char QsdmHexPairToByte(char high, char low) {
    return static_cast<unsigned char>(NibbleOf(high) << 4 | NibbleOf(low));
}

int QsdmHexTextToBytes(const char* hex, int length, unsigned char* out, int outSize) {
    if (hex == nullptr || out == nullptr) {
        return kQsdmErrNullPointer;
    }
    // Only length 0 is answered with -107; a negative even length passes the next checks and
    // returns 0 below.
    if (length == 0) {
        return kQsdmErrStringLength;
    }
    if (length % 2 != 0) {
        return kQsdmErrOddLength;
    }
    // The comparison counts bytes, so 10 characters into an outSize of 4 returns -105. A negative
    // odd length already failed with -108 above.
    if (length / 2 > outSize) {
        return kQsdmErrBufferTooShort;
    }
    if (length < 0) {
        return 0;
    }
    const int count = length / 2;
    for (int i = 0; i < count; ++i) {
        out[i] = QsdmHexPairToByte(hex[2 * i], hex[2 * i + 1]);
    }
    return count;
}

// The four-byte buffer caps the text at 8 characters through the size check of QsdmHexTextToBytes.
// A shorter text gives a smaller number rather than one shifted left: "01FF" gives 0x000001FF.
int QsdmHexTextToU32Impl(const char* hex, int length, unsigned int* value) {
    if (value == nullptr) {
        return kQsdmErrNullPointer;
    }
    // The text checks (null, empty, odd, more than four bytes) are those of the conversion.
    unsigned char bytes[4];
    const int count = QsdmHexTextToBytes(hex, length, bytes, sizeof bytes);
    if (count < 0) {
        return count;
    }
    // A count of 0 comes only from a negative length, and it is answered as too short.
    if (count == 0) {
        return kQsdmErrBufferTooShort;
    }
    unsigned int number = 0;
    for (int i = 0; i < count; ++i) {
        number = number << 8 | bytes[i];
    }
    *value = number;
    return kQsdmOk;
}

int QsdmHexTextToU32(const char* hex, int length, unsigned int* value) {
    if (value == nullptr) {
        return kQsdmErrNullPointer;
    }
    unsigned int number = 0;
    // `value` changes only on success and stays as it was on any failure.
    const int result = QsdmHexTextToU32Impl(hex, length, &number);
    if (result == kQsdmOk) {
        *value = number;
    }
    return result;
}

// For example, "12 ab-CD" keeps the digits "12abCD", 6 of them, and gives 3 bytes, returning 3. A
// non-empty text with no hex digits returns 0, not -107.
int QsdmHexStringToBytes(const std::string& hex, unsigned char* out, int outSize) {
    if (out == nullptr) {
        return kQsdmErrNullPointer;
    }
    if (hex.empty()) {
        return kQsdmErrStringLength;
    }
    // Sized by the whole text, so that extracting the digits cannot run short.
    std::vector<char> digits(hex.size());
    const int digitCount =
        QsdmExtractHexDigits(hex, digits.data(), static_cast<int>(digits.size()));
    if (digitCount < 0) {
        return digitCount;
    }
    if (digitCount % 2 != 0) {
        return kQsdmErrOddLength;
    }
    // Doubling in 64 bits keeps a large outSize from overflowing int.
    if (static_cast<long long>(digitCount) > 2LL * outSize) {
        return kQsdmErrBufferTooShort;
    }
    if (digitCount == 0) {
        return 0;
    }
    return QsdmHexTextToBytes(digits.data(), digitCount, out, outSize);
}

// The buffer must hold 2 x length digits plus the terminator. Clearing all of it supplies that
// terminator, and length 0 gives an empty string when textSize is at least 1.
int QsdmBytesToHexText(const unsigned char* data, int length, char* text, int textSize) {
    if (data == nullptr || text == nullptr) {
        return kQsdmErrNullPointer;
    }
    if (length < 0 || textSize < 0 || textSize < 2LL * length + 1) {
        return kQsdmErrBufferTooShort;
    }
    std::memset(text, 0, static_cast<std::size_t>(textSize));
    WriteHexDigits(data, length, text);
    return kQsdmOk;
}

int QsdmBytesToHexString(const unsigned char* data, int length, std::string* text) {
    if (data == nullptr || text == nullptr) {
        return kQsdmErrNullPointer;
    }
    if (length < 0) {
        return kQsdmErrBufferTooShort;
    }
    // Resizing to exactly 2 x length before writing drops any earlier content of `text`.
    text->resize(2 * static_cast<std::size_t>(length));
    WriteHexDigits(data, length, text->data());
    return kQsdmOk;
}

// Always 8 digits, so textSize must be at least 9.
int QsdmU32ToHexText(unsigned int value, char* text, int textSize) {
    if (text == nullptr) {
        return kQsdmErrNullPointer;
    }
    unsigned char bytes[4];
    BigEndianBytes(value, bytes);
    return QsdmBytesToHexText(bytes, sizeof bytes, text, textSize);
}

int QsdmU32ToHexString(unsigned int value, std::string* text) {
    return NumberToHexString(value, text);
}

int QsdmUIntToHexString(unsigned int value, std::string* text) {
    return QsdmU32ToHexString(value, text);
}

int QsdmU64ToHexString(std::uint64_t value, std::string* text) {
    return NumberToHexString(value, text);
}

// Only out[0] to out[7] are written; any further room is left untouched.
int QsdmU64ToBytes(std::uint64_t value, unsigned char* out, int outSize) {
    if (out == nullptr) {
        return kQsdmErrNullPointer;
    }
    if (outSize < 8) {
        return kQsdmErrBufferTooShort;
    }
    BigEndianBytes(value, out);
    return kQsdmOk;
}

bool QsdmIsHexString(const std::string& text) {
    for (char c : text) {
        if (!platform::IsAsciiHexDigit(c)) {
            return false;
        }
    }
    return true;
}

// The check needs room for the whole text even when fewer characters are hex digits, and it needs
// outSize of at least 1 even for an empty text. Case and order are kept: "0x1F" gives '0' '1' 'F',
// a count of 3.
int QsdmExtractHexDigits(const std::string& text, char* out, int outSize) {
    if (out == nullptr) {
        return kQsdmErrNullPointer;
    }
    if (outSize <= 0 || static_cast<std::size_t>(outSize) < text.size()) {
        return kQsdmErrBufferTooShort;
    }
    int count = 0;
    for (char c : text) {
        if (platform::IsAsciiHexDigit(c)) {
            out[count++] = c;
        }
    }
    return count;
}

// Program time, so that the long deadlines measured with it follow a faster test clock.
std::int64_t QsdmCurrentTime() {
    return platform::Clock::CalendarSeconds();
}
