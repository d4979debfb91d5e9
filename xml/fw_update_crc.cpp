// The two CRCs of a firmware update: the CRC-16 of data blocks and document checksums, and
// the XMODEM CRC of the bootloader's 128-byte packets.
#include <array>

#include "xml/crc16.h"
#include "xml/fw_update_base.h"

namespace {

// The register after eight shift steps of each byte value in the high byte.
constexpr std::array<std::uint16_t, 256> MakeXmodemTable() {
    std::array<std::uint16_t, 256> table{};
    for (std::uint32_t value = 0; value < 256; ++value) {
        std::uint32_t reg = value << 8;
        for (int bit = 0; bit < 8; ++bit) {
            reg = (reg & 0x8000u) != 0 ? (reg << 1) ^ 0x1021u : reg << 1;
        }
        table[value] = static_cast<std::uint16_t>(reg);
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> kXmodemTable = MakeXmodemTable();

}  // namespace

std::uint32_t QSDM_FwUpdBase::Crc16(std::span<const std::uint8_t> data, std::uint32_t start) {
    return Crc16Update(start, data);
}

std::uint32_t QSDM_FwUpdBase::Crc16Ccitt128(std::span<const std::uint8_t, 128> packet) {
    std::uint32_t reg = 0;
    for (const std::uint8_t byte : packet) {
        reg = ((reg << 8) ^ kXmodemTable[((reg >> 8) ^ byte) & 0xFFu]) & 0xFFFFu;
    }
    return reg;
}
