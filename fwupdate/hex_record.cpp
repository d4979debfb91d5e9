#include "fwupdate/hex_record.h"

namespace {

constexpr std::uint8_t kNotHex = 0xFF;

constexpr std::array<std::uint8_t, 256> MakeNibbleTable() {
    std::array<std::uint8_t, 256> table{};
    for (auto& entry : table) {
        entry = kNotHex;
    }
    for (int digit = 0; digit < 10; ++digit) {
        table['0' + digit] = static_cast<std::uint8_t>(digit);
    }
    for (int digit = 0; digit < 6; ++digit) {
        table['A' + digit] = static_cast<std::uint8_t>(10 + digit);
        table['a' + digit] = static_cast<std::uint8_t>(10 + digit);
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> kNibble = MakeNibbleTable();

// One byte from two digits; a pair with a character that is not a digit reads as 0.
std::uint8_t ByteAt(const char* pair) {
    const std::uint8_t high = kNibble[static_cast<unsigned char>(pair[0])];
    const std::uint8_t low = kNibble[static_cast<unsigned char>(pair[1])];
    if (high == kNotHex || low == kNotHex) {
        return 0;
    }
    return static_cast<std::uint8_t>((high << 4) | low);
}

// The sum of the bytes of the record's header (count, address and, for Intel HEX, type),
// read from the first `headerBytes` pairs after the start character(s).
unsigned HeaderSum(std::string_view line, std::size_t firstPair, std::size_t headerBytes) {
    unsigned sum = 0;
    for (std::size_t index = 0; index < headerBytes; ++index) {
        sum += ByteAt(line.data() + firstPair + 2 * index);
    }
    return sum;
}

// Shared by the three checks: the header bytes from `firstPair` up to `dataOffset`, then
// `dataCount` data bytes and the checksum byte; true when the sum matches `expectedSum`.
bool ParseRecord(std::string_view line, std::size_t firstPair, std::size_t dataOffset,
                 int dataCount, std::uint8_t expectedSum, RecordData& data) {
    if (dataCount < 0 || static_cast<std::size_t>(dataCount) > data.size()) {
        return false;
    }
    const std::size_t count = static_cast<std::size_t>(dataCount);
    if (line.size() < dataOffset + 2 * count + 2) {
        return false;
    }
    unsigned sum = HeaderSum(line, firstPair, (dataOffset - firstPair) / 2);
    const char* digits = line.data() + dataOffset;
    for (std::size_t index = 0; index < count; ++index) {
        data[index] = ByteAt(digits + 2 * index);
        sum += data[index];
    }
    sum += ByteAt(digits + 2 * count);
    return static_cast<std::uint8_t>(sum) == expectedSum;
}

}  // namespace

unsigned HexToNumber(std::string_view digits) {
    unsigned value = 0;
    for (const char digit : digits) {
        const std::uint8_t nibble = kNibble[static_cast<unsigned char>(digit)];
        if (nibble == kNotHex) {
            return 0;
        }
        value = (value << 4) | nibble;
    }
    return value;
}

unsigned HexFieldAt(std::string_view line, std::size_t offset, std::size_t digitCount) {
    if (offset > line.size() || line.size() - offset < digitCount) {
        return 0;
    }
    return HexToNumber(line.substr(offset, digitCount));
}

bool ParseS2Record(std::string_view line, int dataCount, RecordData& data) {
    return ParseRecord(line, 2, kS2DataOffset, dataCount, 0xFF, data);
}

bool ParseS3Record(std::string_view line, int dataCount, RecordData& data) {
    return ParseRecord(line, 2, kS3DataOffset, dataCount, 0xFF, data);
}

bool ParseIntelHexRecord(std::string_view line, int dataCount, RecordData& data) {
    return ParseRecord(line, 1, kIntelHexDataOffset, dataCount, 0x00, data);
}
