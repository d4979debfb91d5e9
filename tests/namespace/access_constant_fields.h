// Test helper: reads the AccessConstant text of a parameter-table row strictly (seven fields
// of two decimal digits separated by single blanks) and works out which configuration-memory
// bits the value covers, so that the table tests can check places and overlaps.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

struct AccessConstantFields {
    int family = 0;
    int memory = 0;
    int block = 0;
    int byteOffset = 0;
    int byteCount = 0;
    int bitOffset = 0;
    int bitCount = 0;
};

inline std::optional<AccessConstantFields> ParseTableConstant(std::string_view text) {
    constexpr std::size_t kFields = 7;
    if (text.size() != kFields * 3 - 1) {
        return std::nullopt;
    }
    int values[kFields] = {};
    for (std::size_t field = 0; field < kFields; ++field) {
        const std::size_t at = field * 3;
        const char high = text[at];
        const char low = text[at + 1];
        if (high < '0' || high > '9' || low < '0' || low > '9') {
            return std::nullopt;
        }
        if (field + 1 < kFields && text[at + 2] != ' ') {
            return std::nullopt;
        }
        values[field] = (high - '0') * 10 + (low - '0');
    }
    return AccessConstantFields{values[0], values[1], values[2], values[3],
                                values[4], values[5], values[6]};
}

// Absolute byte address -> mask of the bits the value uses in that byte, for a configuration
// memory of `blockSize`-byte blocks. The value's bytes follow one another from the byte
// offset; past a block's last data byte they continue with byte 0 of the next block, skipping
// the block's two closing bytes. A bit field numbers its bits from the least significant bit
// of the value, whose bytes stand most significant first.
inline std::map<int, std::uint8_t> CoveredBits(const AccessConstantFields& constant,
                                               int blockSize) {
    const int dataBytesPerBlock = blockSize - 2;
    std::map<int, std::uint8_t> covered;
    for (int index = 0; index < constant.byteCount; ++index) {
        const int dataIndex = constant.block * dataBytesPerBlock + constant.byteOffset + index;
        const int address =
            dataIndex / dataBytesPerBlock * blockSize + dataIndex % dataBytesPerBlock;
        std::uint8_t mask = 0xFF;
        if (constant.bitCount != 0) {
            mask = 0;
            for (int bit = constant.bitOffset; bit < constant.bitOffset + constant.bitCount;
                 ++bit) {
                if (constant.byteCount - 1 - bit / 8 == index) {
                    mask |= static_cast<std::uint8_t>(1u << (bit % 8));
                }
            }
        }
        if (mask != 0) {
            covered[address] = mask;
        }
    }
    return covered;
}
