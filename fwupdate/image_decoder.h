// The firmware image decoders: record text in Motorola S-record form (S2 records with 24-bit
// addresses, S3 records with 32-bit addresses) or in Intel HEX form becomes one contiguous
// byte image, which the flash procedures upload package by package.
//
// The image starts at the lowest address of the records; gaps stay in the image and hold
// kImageFillByte, the value of erased flash, so that no byte of an image is ever undefined.
// S-record images may be addressed in bytes or in 16-bit words; the decoder finds out which
// and reports it as the image's factor (image bytes per address unit).
//
// Every failure answers -403 (file corruption) and leaves the image empty: a line that is not
// a record of the decoder's kind or is longer than the format allows, a record type that the
// decoder does not accept, a bad checksum, a record without data, records whose first two
// addresses do not ascend, no data at all, or an image larger than `capacity` bytes (the
// size of the text it was decoded from, which bounds what a decoder may allocate).
//
// Thread-safety: no state; safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

inline constexpr std::uint8_t kImageFillByte = 0xFF;

enum class SRecordFormat { kS2, kS3 };

struct FirmwareImage {
    std::vector<std::uint8_t> bytes;
    unsigned factor = 1;
};

// S2 images accept S0 and S5 records, which are skipped, and end at an S8 record; S3 images
// the same with S7 as their end. Without an end record the text's end ends the image.
int DecodeSRecordImage(std::string_view text, SRecordFormat format, std::size_t capacity,
                       FirmwareImage& image);

// Data records (type 00), extended linear address records (type 04) and the end-of-file
// record (type 01). An extended linear address record sets the upper 16 bits of the addresses
// of the data records that follow it; every record lies at its real address, so a gap between
// segments stays in the image as a gap. Extended segment address (02) and start address (03,
// 05) records are refused.
int DecodeIntelHexImage(std::string_view text, std::size_t capacity, FirmwareImage& image);
