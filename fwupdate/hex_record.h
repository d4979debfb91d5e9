// Reading one line of a firmware image in Motorola S-record (S2, S3) or Intel HEX form: the
// value of a hexadecimal field and the record checks that verify a line's checksum and hand
// back its data bytes.
//
// A line is given without its line end. Every read is bounded by the line's real length: a
// line that is too short for the fields it announces fails its check instead of being read
// past its end.
//
// Thread-safety: no state; safe from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The data bytes of one record; a record holds at most 255 of them.
using RecordData = std::array<std::uint8_t, 256>;

// The longest lines that the firmware files carry, in characters without the line end.
inline constexpr std::size_t kMaxS2LineLength = 265;
inline constexpr std::size_t kMaxS3LineLength = 267;
inline constexpr std::size_t kMaxIntelHexLineLength = 264;

// Where the data bytes of a record start in its line.
inline constexpr std::size_t kS2DataOffset = 10;
inline constexpr std::size_t kS3DataOffset = 12;
inline constexpr std::size_t kIntelHexDataOffset = 9;

// The value of `digits` hexadecimal digits (either case), most significant first; 0 when
// there are no digits or when any of them is not a hexadecimal digit.
unsigned HexToNumber(std::string_view digits);

// The value of the `digitCount` digits at `offset` of `line`; 0 when they run past its end.
unsigned HexFieldAt(std::string_view line, std::size_t offset, std::size_t digitCount);

// Record checks: true when the line holds `dataCount` data bytes and its checksum holds (the
// S-record sum of count, address, data and checksum is 0xFF; the Intel HEX sum of count,
// address, type, data and checksum is 0); the data bytes are then in `data`. A data digit
// that is not hexadecimal reads as 0.
bool ParseS2Record(std::string_view line, int dataCount, RecordData& data);
bool ParseS3Record(std::string_view line, int dataCount, RecordData& data);
bool ParseIntelHexRecord(std::string_view line, int dataCount, RecordData& data);
