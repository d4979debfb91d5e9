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

struct Segment {
    std::uint64_t low = UINT64_MAX;
    std::uint64_t high = 0;
    std::uint64_t Span() const { return high > low ? high - low : 0; }
};

struct SegmentRecord {
    std::size_t segment;
    std::uint64_t address;
    std::size_t length;
    std::string_view line;
};

bool ReadSegments(std::string_view text, std::vector<Segment>& segments,
                  std::vector<SegmentRecord>& records) {
    segments.assign(1, Segment{});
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
            segments.emplace_back();
            continue;
        }
        if (type != kDataRecord) {
            return false;
        }
        const std::size_t count = HexFieldAt(line, 1, 2);
        if (count == 0) {
            return false;
        }
        const std::uint64_t address = HexFieldAt(line, 3, 4);
        Segment& segment = segments.back();
        segment.low = std::min(segment.low, address);
        segment.high = std::max(segment.high, address + count);
        records.push_back({segments.size() - 1, address, count, line});
    }
    return true;
}

}  // namespace

int DecodeIntelHexImage(std::string_view text, std::size_t capacity, FirmwareImage& image) {
    image = FirmwareImage{};
    std::vector<Segment> segments;
    std::vector<SegmentRecord> records;
    if (!ReadSegments(text, segments, records)) {
        return kImageDecodeError;
    }
    std::vector<std::uint64_t> segmentStart(segments.size());
    std::uint64_t size = 0;
    for (std::size_t index = 0; index < segments.size(); ++index) {
        segmentStart[index] = size;
        size += segments[index].Span();
    }
    if (size == 0 || size > capacity) {
        return kImageDecodeError;
    }
    std::vector<FoundRecord> placed;
    placed.reserve(records.size());
    for (const SegmentRecord& record : records) {
        const std::uint64_t offset =
            segmentStart[record.segment] + (record.address - segments[record.segment].low);
        placed.push_back({offset, record.length, record.line});
    }
    return PlaceRecords(placed, static_cast<std::size_t>(size), 1, ParseIntelHexRecord, image);
}
