/*
 * Checks the 16-bit CRC helpers. Two catalogue check values pin the start register and the bit
 * order. Empty input and split calls show that a result can be continued from any register value.
 * The 32-bit helper's byte order is fixed. A reference register shifted one bit at a time is
 * compared with the library at every length up to 70 bytes, including start values wider than 16
 * bits.
 */
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "xml/crc16.h"

namespace {

TEST(Crc16, CatalogueReferenceValues) {
    // The same nine digits give two different check values from the two start registers, 0xFFFF
    // and 0x0000, so the start value really enters the result.
    EXPECT_EQ(Crc16Update(0xFFFF, std::string_view("123456789")), 0x6F91u);  // MCRF4XX
    EXPECT_EQ(Crc16Update(0x0000, std::string_view("123456789")), 0x2189u);  // KERMIT
}

TEST(Crc16, EmptyInputReturnsTheStartValue) {
    EXPECT_EQ(Crc16Update(0x1234, std::string_view()), 0x1234u);
    EXPECT_EQ(Crc16Update(0xABCDEF01, std::span<const std::uint8_t>()), 0xABCDEF01u);
}

TEST(Crc16, ContinuesAcrossCallsAndStaysSixteenBit) {
    const std::uint32_t whole = Crc16Update(0xFFFF, std::string_view("123456789"));
    const std::uint32_t split =
        Crc16Update(Crc16Update(0xFFFF, std::string_view("1234")), std::string_view("56789"));
    EXPECT_EQ(whole, split);
    // Four 0xFF bytes from 0xFFFF must leave nothing above bit 15.
    EXPECT_LT(Crc16Update(0xFFFF, std::string_view("\xFF\xFF\xFF\xFF")), 0x10000u);
}

TEST(Crc16, U32FeedsFourBytesLeastSignificantFirst) {
    const std::array<std::uint8_t, 4> bytes{0x00, 0x01, 0x00, 0x00};
    // 0x0100 fed low byte first gives the bytes 00 01 00 00. 0x00010000 would give 00 00 01 00, so
    // the second check shows that the order matters.
    EXPECT_EQ(Crc16UpdateU32(0xFFFF, 0x0100), Crc16Update(0xFFFF, bytes));
    EXPECT_NE(Crc16UpdateU32(0xFFFF, 0x0100), Crc16UpdateU32(0xFFFF, 0x00010000));
}

// The register shifted one bit at a time, as the polynomial defines it.
std::uint32_t BitwiseCrc(std::uint32_t reg, const std::vector<std::uint8_t>& data) {
    for (const std::uint8_t byte : data) {
        reg ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            // Shift right and XOR 0x8408, the CCITT polynomial 0x1021 bit-reversed, whenever a 1
            // falls out. Bits above 16 in a wide start value simply shift down, one place per bit.
            reg = (reg & 1u) != 0 ? (reg >> 1) ^ 0x8408u : reg >> 1;
        }
    }
    return reg;
}

// Every length around the sixteen-byte steps, with start values of 16 bits and wider.
TEST(Crc16, MatchesTheBitwiseRegisterAtEveryLengthAndStart) {
    std::mt19937 random(11);
    std::vector<std::uint8_t> data(70);
    for (auto& byte : data) {
        byte = static_cast<std::uint8_t>(random());
    }
    // The wide starts keep high bits for a while. 0xABCDEF01 still has bits above 15 after one
    // byte (8 shifts) but none after two, since 16 shifts bring bit 31 down to bit 15.
    for (const std::uint32_t start : {0x0000u, 0xFFFFu, 0x1D0Fu, 0x12345u, 0xABCDEF01u}) {
        // Lengths 0 to 70 pass every remainder on both sides of 16, 32, 48 and 64.
        for (std::size_t length = 0; length <= data.size(); ++length) {
            const std::vector<std::uint8_t> part(data.begin(), data.begin() + length);
            EXPECT_EQ(Crc16Update(start, part), BitwiseCrc(start, part))
                << "start " << start << ", length " << length;
        }
    }
}

}  // namespace
