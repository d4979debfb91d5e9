// Conversions between bytes, 32- and 64-bit numbers and hexadecimal text, and a clock for
// time-outs.
//
// Hex text carries two characters per byte, the most significant nibble first, and the
// bytes of a number most significant first. Output is upper case; input is read in either
// case. Where two characters become a byte, a character that is not a hex digit counts as
// the nibble 0; QsdmHexStringToBytes instead drops every such character first.
//
// Results: 0 or a count on success; -121 null pointer, -107 empty text, -108 odd number of
// digits, -105 output too short or value too long. Nothing is written when a call fails.
//
// Thread-safety: no state; safe from any thread.
#pragma once

#include <cstdint>
#include <string>

// The byte of two hex characters; never fails.
unsigned char QsdmHexPairToByte(char high, char low);

// `length` characters give length / 2 bytes. A negative even length answers 0.
int QsdmHexTextToBytes(const char* hex, int length, unsigned char* out, int outSize);

// 2, 4, 6 or 8 characters as a big-endian number, stored into `value` on success.
int QsdmHexTextToU32Impl(const char* hex, int length, unsigned int* value);
int QsdmHexTextToU32(const char* hex, int length, unsigned int* value);

// The hex digits of `hex`, every other character dropped, as bytes; returns their count.
int QsdmHexStringToBytes(const std::string& hex, unsigned char* out, int outSize);

// 2 x length digits and a terminating zero; the whole of `text` is cleared first.
int QsdmBytesToHexText(const unsigned char* data, int length, char* text, int textSize);
int QsdmBytesToHexString(const unsigned char* data, int length, std::string* text);

// Exactly 8 digits (and a terminating zero for the buffer form, which is cleared first).
int QsdmU32ToHexText(unsigned int value, char* text, int textSize);
int QsdmU32ToHexString(unsigned int value, std::string* text);
int QsdmUIntToHexString(unsigned int value, std::string* text);

// Exactly 16 digits.
int QsdmU64ToHexString(std::uint64_t value, std::string* text);

// Eight bytes, most significant first.
int QsdmU64ToBytes(std::uint64_t value, unsigned char* out, int outSize);

// True when every character is a hex digit; true for an empty text.
bool QsdmIsHexString(const std::string& text);

// Copies the hex digits of `text`, in order and without a terminating zero, into `out`,
// which must hold at least text.size() characters; returns their number.
int QsdmExtractHexDigits(const std::string& text, char* out, int outSize);

// The calendar time in seconds, for comparing two readings.
std::int64_t QsdmCurrentTime();

namespace datamodel {

// Writes the two upper-case hex digits of `byte` to out[0] and out[1].
inline void WriteHexPair(unsigned char byte, char* out) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    out[0] = kDigits[byte >> 4];
    out[1] = kDigits[byte & 0x0F];
}

}  // namespace datamodel
