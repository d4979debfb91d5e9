// What the S-record and Intel HEX decoders share once they have read a record text: the
// records found, and their placement into the image after the image's size is known.
//
// Thread-safety: no state; safe from any thread.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "fwupdate/hex_record.h"
#include "fwupdate/image_decoder.h"

// The decoders' one failure code, file corruption.
inline constexpr int kImageDecodeError = -403;

// A data record as the first reading found it; its checksum is verified when it is placed.
struct FoundRecord {
    std::uint64_t offset;  // where the record's first byte goes in the image
    std::size_t length;    // data bytes
    std::string_view line;
};

using RecordCheck = bool (*)(std::string_view line, int dataCount, RecordData& data);

// Fills `image` with `size` bytes of kImageFillByte and copies every record's verified data
// to its offset; later records overwrite earlier ones. Every record must lie inside `size`.
// 0, or kImageDecodeError (with `image` empty) when a checksum does not hold.
int PlaceRecords(const std::vector<FoundRecord>& records, std::size_t size, unsigned factor,
                 RecordCheck check, FirmwareImage& image);
