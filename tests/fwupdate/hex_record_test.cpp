// Hexadecimal fields and the record checks, on lines that end too early or carry characters
// that are not digits.
#include <gtest/gtest.h>

#include <string>

#include "fwupdate/hex_record.h"
#include "tests/fwupdate/image_record_writer.h"

namespace {

// Every case expects the whole string to be read as hex digits in either case. One non-digit
// anywhere, including a leading or trailing space, gives 0 rather than the value of the digits
// before it, and the empty string also gives 0.
TEST(HexToNumber, ReadsDigitsOrAnswersZero) {
    const struct {
        const char* digits;
        unsigned value;
    } cases[] = {
        {"", 0},
        {"0", 0},
        {"7", 7},
        {"1F", 0x1F},
        {"1f", 0x1F},
        {"aBcD", 0xABCD},
        {"FFFFFFFF", 0xFFFFFFFF},
        {"1G", 0},
        {"G1", 0},
        {" 1", 0},
        {"12 ", 0},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(HexToNumber(test.digits), test.value) << '"' << test.digits << '"';
    }
}

TEST(HexFieldAt, StaysInsideTheLine) {
    // The eight digits from offset 4 of "S31500001000" are "00001000". On "S315", a field that
    // runs past the end, or one that starts beyond it, gives 0.
    EXPECT_EQ(HexFieldAt("S31500001000", 4, 8), 0x00001000u);
    EXPECT_EQ(HexFieldAt("S315", 4, 8), 0u);
    EXPECT_EQ(HexFieldAt("S315", 9, 2), 0u);
}

TEST(RecordChecks, GiveDataOnlyWhenTheChecksumHolds) {
    const std::vector<std::uint8_t> data = {0x01, 0x02, 0xFE, 0xFF};
    RecordData out{};

    const std::string s2 = fixture::SRecordLine('2', 0x123456, data);
    ASSERT_TRUE(ParseS2Record(s2, 4, out));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin()));
    EXPECT_FALSE(ParseS2Record(fixture::WithBadChecksum(s2), 4, out));

    const std::string s3 = fixture::SRecordLine('3', 0x89ABCDEF, data);
    // Clearing out first keeps the bytes left by the S2 parse from passing this comparison.
    out.fill(0);
    ASSERT_TRUE(ParseS3Record(s3, 4, out));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin()));
    EXPECT_FALSE(ParseS3Record(fixture::WithBadChecksum(s3), 4, out));

    const std::string hex = fixture::IntelHexLine(0, 0xBEEF, data);
    out.fill(0);
    ASSERT_TRUE(ParseIntelHexRecord(hex, 4, out));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin()));
    EXPECT_FALSE(ParseIntelHexRecord(fixture::WithBadChecksum(hex), 4, out));
}

TEST(RecordChecks, RefuseLinesShorterThanTheirData) {
    RecordData out{};
    const std::string s3 = fixture::SRecordLine('3', 0x1000, {1, 2, 3, 4});
    // Each of these must be refused: a line with its last checksum digit dropped, a request for
    // one byte more than the record holds, a count of -1 or 300, and a lone colon.
    EXPECT_FALSE(ParseS3Record(s3.substr(0, s3.size() - 1), 4, out));
    EXPECT_FALSE(ParseS3Record(s3, 5, out));
    EXPECT_FALSE(ParseS3Record(s3, -1, out));
    EXPECT_FALSE(ParseS3Record(s3, 300, out));
    EXPECT_FALSE(ParseIntelHexRecord(":", 0, out));
}

}  // namespace
