#include <gtest/gtest.h>

#include <array>

#include "xml/crc16.h"

namespace {

TEST(Crc16, CatalogueReferenceValues) {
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
    EXPECT_LT(Crc16Update(0xFFFF, std::string_view("\xFF\xFF\xFF\xFF")), 0x10000u);
}

TEST(Crc16, U32FeedsFourBytesLeastSignificantFirst) {
    const std::array<std::uint8_t, 4> bytes{0x00, 0x01, 0x00, 0x00};
    EXPECT_EQ(Crc16UpdateU32(0xFFFF, 0x0100), Crc16Update(0xFFFF, bytes));
    EXPECT_NE(Crc16UpdateU32(0xFFFF, 0x0100), Crc16UpdateU32(0xFFFF, 0x00010000));
}

}  // namespace
