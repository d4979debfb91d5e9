#include "xml/crc16.h"

#include <array>

namespace {

// kTables[0][b]: the register after eight shift steps of byte value b, so that one step per
// byte does. kTables[k][b]: the same byte followed by k zero bytes, so that sixteen bytes at a
// time take sixteen look-ups and no dependency from one byte to the next (large images).
using Table = std::array<std::uint16_t, 256>;
constexpr std::size_t kStep = 16;

constexpr std::array<Table, kStep> MakeTables() {
    std::array<Table, kStep> tables{};
    for (std::uint32_t value = 0; value < 256; ++value) {
        std::uint32_t reg = value;
        for (int bit = 0; bit < 8; ++bit) {
            reg = (reg & 1u) != 0 ? (reg >> 1) ^ 0x8408u : reg >> 1;
        }
        tables[0][value] = static_cast<std::uint16_t>(reg);
    }
    for (std::size_t k = 1; k < tables.size(); ++k) {
        for (std::uint32_t value = 0; value < 256; ++value) {
            const std::uint32_t previous = tables[k - 1][value];
            tables[k][value] =
                static_cast<std::uint16_t>((previous >> 8) ^ tables[0][previous & 0xFFu]);
        }
    }
    return tables;
}

constexpr std::array<Table, kStep> kTables = MakeTables();

}  // namespace

std::uint32_t Crc16Update(std::uint32_t start, std::span<const std::uint8_t> data) {
    std::uint32_t reg = start;
    const std::uint8_t* byte = data.data();
    const std::uint8_t* const end = byte + data.size();
    // A start value wider than 16 bits shifts down byte by byte first.
    while (byte != end && reg > 0xFFFFu) {
        reg = (reg >> 8) ^ kTables[0][(reg ^ *byte++) & 0xFFu];
    }
    while (end - byte >= static_cast<std::ptrdiff_t>(kStep)) {
        const std::uint32_t low = reg ^ (byte[0] | static_cast<std::uint32_t>(byte[1]) << 8);
        reg = kTables[15][low & 0xFFu] ^ kTables[14][low >> 8] ^ kTables[13][byte[2]] ^
              kTables[12][byte[3]] ^ kTables[11][byte[4]] ^ kTables[10][byte[5]] ^
              kTables[9][byte[6]] ^ kTables[8][byte[7]] ^ kTables[7][byte[8]] ^
              kTables[6][byte[9]] ^ kTables[5][byte[10]] ^ kTables[4][byte[11]] ^
              kTables[3][byte[12]] ^ kTables[2][byte[13]] ^ kTables[1][byte[14]] ^
              kTables[0][byte[15]];
        byte += kStep;
    }
    while (byte != end) {
        reg = (reg >> 8) ^ kTables[0][(reg ^ *byte++) & 0xFFu];
    }
    return reg;
}

std::uint32_t Crc16Update(std::uint32_t start, std::string_view text) {
    return Crc16Update(start,
                       std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::uint32_t Crc16UpdateU32(std::uint32_t start, std::uint32_t value) {
    const std::array<std::uint8_t, 4> bytes{
        static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
        static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    return Crc16Update(start, bytes);
}
