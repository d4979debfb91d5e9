// S2 and S3 records: "S", the type digit, the count of address, data and checksum bytes, the
// address (6 or 8 digits), the data and the checksum.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fwupdate/hex_record.h"
#include "fwupdate/image_decoder.h"
#include "fwupdate/image_placement.h"
#include "fwupdate/record_lines.h"

namespace {

struct SRecordKind {
    char dataType;
    char endType;
    std::string_view skippedTypes;
    std::size_t addressDigits;
    std::size_t maxLineLength;
    RecordCheck check;
};

constexpr SRecordKind kS2Kind{'2', '8', "05", 6, kMaxS2LineLength, ParseS2Record};
constexpr SRecordKind kS3Kind{'3', '7', "05", 8, kMaxS3LineLength, ParseS3Record};

struct RecordAt {
    std::uint64_t address;
    std::size_t length;
    std::string_view line;
};

// The data records up to the end record, in file order; false for any line that does not
// belong in an image of this kind.
bool ReadDataRecords(std::string_view text, const SRecordKind& kind,
                     std::vector<RecordAt>& records) {
    RecordLines lines(text);
    std::string_view line;
    while (lines.Next(line)) {
        if (line.size() > kind.maxLineLength || line.size() < 2 || line[0] != 'S') {
            return false;
        }
        const char type = line[1];
        if (type == kind.endType) {
            return true;
        }
        if (kind.skippedTypes.find(type) != std::string_view::npos) {
            continue;
        }
        if (type != kind.dataType) {
            return false;
        }
        const int count = static_cast<int>(HexFieldAt(line, 2, 2));
        const int length = count - static_cast<int>(kind.addressDigits / 2) - 1;
        if (length <= 0) {
            return false;
        }
        records.push_back(
            {HexFieldAt(line, 4, kind.addressDigits), static_cast<std::size_t>(length), line});
    }
    return true;
}

// Image bytes per address unit: 1 for an image addressed in bytes, 2 for one addressed in
// 16-bit words. In a word image a record's data are twice as long as the address step to the
// record that follows it. The first pair of records that touch or overlap tells; pairs with a
// gap between them say nothing, and an image without such a pair is addressed in bytes.
// Taking the pair's own first record (not the longest record of the image) keeps a short
// leading record, which aligns the image, from looking like word addressing. 0 when the first
// two records do not ascend or the step fits neither addressing.
unsigned AddressFactor(const std::vector<RecordAt>& records) {
    if (records.size() >= 2 && records[1].address <= records[0].address) {
        return 0;
    }
    for (std::size_t index = 1; index < records.size(); ++index) {
        const RecordAt& previous = records[index - 1];
        if (records[index].address <= previous.address) {
            continue;
        }
        const std::uint64_t step = records[index].address - previous.address;
        if (step <= previous.length) {
            const std::uint64_t factor = previous.length / step;
            return factor <= 2 ? static_cast<unsigned>(factor) : 0;
        }
    }
    return 1;
}

}  // namespace

int DecodeSRecordImage(std::string_view text, SRecordFormat format, std::size_t capacity,
                       FirmwareImage& image) {
    image = FirmwareImage{};
    const SRecordKind& kind = format == SRecordFormat::kS2 ? kS2Kind : kS3Kind;
    std::vector<RecordAt> records;
    if (!ReadDataRecords(text, kind, records) || records.empty()) {
        return kImageDecodeError;
    }
    const unsigned factor = AddressFactor(records);
    if (factor == 0) {
        return kImageDecodeError;
    }
    std::uint64_t lowest = UINT64_MAX;
    std::uint64_t highest = 0;
    for (const RecordAt& record : records) {
        lowest = std::min(lowest, record.address);
        highest = std::max(highest, record.address + record.length);
    }
    // The size counts the last record's length in address units, as the readers' flash
    // loaders expect the image length; in a word image that leaves filler at the end.
    const std::uint64_t size = (highest - lowest) * factor;
    if (size == 0 || size > capacity) {
        return kImageDecodeError;
    }
    std::vector<FoundRecord> placed;
    placed.reserve(records.size());
    for (const RecordAt& record : records) {
        placed.push_back({(record.address - lowest) * factor, record.length, record.line});
    }
    return PlaceRecords(placed, static_cast<std::size_t>(size), factor, kind.check, image);
}
