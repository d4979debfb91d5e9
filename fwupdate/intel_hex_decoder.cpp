// Intel HEX records: ":", the count of data bytes, a 16-bit address, the record type, the
// data and the checksum.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fwupdate/hex_record.h"
#include "fwupdate/image_decoder.h"
#include "fwupdate/image_placement.h"
#include "fwupdate/record_lines.h"

namespace {

constexpr unsigned kDataRecord = 0;
constexpr unsigned kEndOfFileRecord = 1;
constexpr unsigned kExtendedLinearAddressRecord = 4;

struct AddressedRecord {
    std::uint64_t address;  // the segment's base plus the record's offset
    std::size_t length;
    std::string_view line;
};

// The upper 16 address bits that an extended linear address record carries; false when the
// record is not one of two data bytes with a good checksum.
bool ReadSegmentBase(std::string_view line, std::uint64_t& base) {
    RecordData data;
    if (HexFieldAt(line, 1, 2) != 2 || !ParseIntelHexRecord(line, 2, data)) {
        return false;
    }
    base = ((std::uint64_t{data[0]} << 8) | data[1]) << 16;
    return true;
}

bool ReadRecords(std::string_view text, std::vector<AddressedRecord>& records) {
    std::uint64_t base = 0;
    RecordLines lines(text);
    std::string_view line;
    while (lines.Next(line)) {
        if (line.size() > kMaxIntelHexLineLength || line[0] != ':') {
            return false;
        }
        // The type is read from the second digit of its field.
        const unsigned type = HexFieldAt(line, 8, 1);
        if (type == kEndOfFileRecord) {
            return true;
        }
        if (type == kExtendedLinearAddressRecord) {
            if (!ReadSegmentBase(line, base)) {
                return false;
            }
            continue;
        }
        if (type != kDataRecord) {
            return false;
        }
        const std::size_t count = HexFieldAt(line, 1, 2);
        if (count == 0) {
            return false;
        }
        records.push_back({base + HexFieldAt(line, 3, 4), count, line});
    }
    return true;
}

}  // namespace

int DecodeIntelHexImage(std::string_view text, std::size_t capacity, FirmwareImage& image) {
    image = FirmwareImage{};
    std::vector<AddressedRecord> records;
    if (!ReadRecords(text, records) || records.empty()) {
        return kImageDecodeError;
    }
    std::uint64_t lowest = UINT64_MAX;
    std::uint64_t highest = 0;
    for (const AddressedRecord& record : records) {
        lowest = std::min(lowest, record.address);
        highest = std::max(highest, record.address + record.length);
    }
    const std::uint64_t size = highest - lowest;
    if (size > capacity) {
        return kImageDecodeError;
    }
    std::vector<FoundRecord> placed;
    placed.reserve(records.size());
    for (const AddressedRecord& record : records) {
        placed.push_back({record.address - lowest, record.length, record.line});
    }
    return PlaceRecords(placed, static_cast<std::size_t>(size), 1, ParseIntelHexRecord, image);
}
