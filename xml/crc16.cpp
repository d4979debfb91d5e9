#include "xml/crc16.h"

#include <array>

namespace {

// The register after eight shift steps of each byte value, so that one step per byte does.
constexpr std::array<std::uint16_t, 256> MakeTable() {
    std::array<std::uint16_t, 256> table{};
    for (std::uint32_t value = 0; value < 256; ++value) {
        std::uint32_t reg = value;
        for (int bit = 0; bit < 8; ++bit) {
            reg = (reg & 1u) != 0 ? (reg >> 1) ^ 0x8408u : reg >> 1;
        }
        table[value] = static_cast<std::uint16_t>(reg);
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> kTable = MakeTable();

}  // namespace

std::uint32_t Crc16Update(std::uint32_t start, std::span<const std::uint8_t> data) {
    std::uint32_t reg = start;
    for (const std::uint8_t byte : data) {
        reg = (reg >> 8) ^ kTable[(reg ^ byte) & 0xFFu];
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
