// The image decoders over small record sets (one table for S2, S3 and Intel HEX) and a round
// trip of a large random image through each format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "fwupdate/image_decoder.h"
#include "tests/fwupdate/image_record_writer.h"

namespace {

using fixture::IntelHexLine;
using fixture::JoinLines;
using fixture::SRecordLine;
using fixture::WithBadChecksum;
using Bytes = std::vector<std::uint8_t>;

// The result the table expects from a decoder for every text it refuses. Rows expecting it also
// require the image bytes to stay empty, while result 0 marks a decoded image.
constexpr int kCorrupt = -403;

// `count` bytes counting up from `first`.
Bytes Run(std::size_t count, std::uint8_t first) {
    Bytes bytes(count);
    for (std::size_t index = 0; index < count; ++index) {
        // The cast keeps each value in a byte and wraps past 0xFF, so Run(4, 0xFE) gives FE FF 00
        // 01.
        bytes[index] = static_cast<std::uint8_t>(first + index);
    }
    return bytes;
}

// An erased image of `size` bytes with `data` written at each offset.
Bytes Image(std::size_t size, std::initializer_list<std::pair<std::size_t, Bytes>> parts) {
    // Bytes that no part covers keep 0xFF, which is how the table states the gaps a decoder must
    // leave. std::copy writes without bounds checks, so each offset plus its data length must stay
    // within size.
    Bytes image(size, 0xFF);
    for (const auto& [offset, data] : parts) {
        std::copy(data.begin(), data.end(), image.begin() + offset);
    }
    return image;
}

// The record with its hex digits in lower case; the leading "S" stays.
std::string LowerCaseDigits(std::string line) {
    // Starting one past the front keeps the "S" upper case while the type digit and every hex
    // digit are lowered. tolower gets the unsigned char so bytes above 0x7F stay defined. The line
    // must not be empty.
    std::transform(line.begin() + 1, line.end(), line.begin() + 1,
                   [](unsigned char digit) { return static_cast<char>(std::tolower(digit)); });
    return line;
}

enum class Format { kS2, kS3, kIntelHex };

// One row of the decoder table: the text is decoded in the given format and must yield result, and
// only when result is 0 are the expected bytes and factor compared.
struct DecodeCase {
    std::string name;
    Format format;
    std::string text;
    int result;
    Bytes expected = {};
    // The ratio of image bytes to address units the decoder must report: 2 where record addresses
    // advance by half the bytes each record carries.
    unsigned factor = 1;
    std::size_t capacity = 0;  // 0: the text's size, as a file part gives it
};

// gtest calls this to print a parameter, so a failure message names the row instead of dumping the
// struct's raw bytes.
void PrintTo(const DecodeCase& test, std::ostream* out) {
    *out << test.name;
}

// Routes one text to the decoder for its format. S2 and S3 share the S-record decoder and differ
// only in the format argument passed.
int Decode(Format format, std::string_view text, std::size_t capacity, FirmwareImage& image) {
    switch (format) {
        case Format::kS2:
            return DecodeSRecordImage(text, SRecordFormat::kS2, capacity, image);
        case Format::kS3:
            return DecodeSRecordImage(text, SRecordFormat::kS3, capacity, image);
        case Format::kIntelHex:
            return DecodeIntelHexImage(text, capacity, image);
    }
    return 0;
}

// The expected image spans (last address − first address + last record's byte count) × factor, so
// word-addressed images carry an erased tail. In S3WordAddressedHasFactorTwo that is (0x1008 −
// 0x1000 + 16) × 2 = 48 bytes, though data fills only 32. In S3WordAddressedAfterAGap it is
// (0x1118 − 0x1000) × 2 = 560 bytes, with b at (0x1100 − 0x1000) × 2 = 0x200.
std::vector<DecodeCase> Cases() {
    // Three 16-byte runs from 0x00, 0x40 and 0x80, so a record placed at the wrong offset shows up
    // in the compared bytes.
    const Bytes a = Run(16, 0x00), b = Run(16, 0x40), c = Run(16, 0x80);
    // The S3 end record with address 0. Decoding stops there and lines after it, even junk, are
    // not read. An S2 text stops only at S8 and refuses S7.
    const std::string s7 = SRecordLine('7', 0);
    // The Intel HEX end-of-file record: type 1, no data. Type 4 records set the upper 16 address
    // bits, and the image starts at the lowest address. In HexSegmentsLieAtTheirRealAddresses that
    // address is 0xFFE0, so 0x20000 lands at 0x10020 and the size is 0x20020 − 0xFFE0 = 0x10040.
    // HexRefusesSegmentsFartherApartThanTheText fails only because its 0x10110-byte span exceeds
    // the text's size, which HexSegmentKeepsItsGaps allows by setting a capacity.
    const std::string eof = IntelHexLine(1, 0);
    // In the table, the step between the first two record addresses picks the factor. A step equal
    // to the first record's length gives 1 and half of it gives 2, while 5 after 16 bytes is
    // refused. 8 after an 8-byte record is factor 1. S3RefusesCountWithoutData has a correct
    // checksum, 0xFF − (05+00+00+10+00) = 0xEA, so only its empty data refuses it.
    return {
        // S3
        {"S3ThreeRecordsInBytes", Format::kS3,
         JoinLines({SRecordLine('0', 0, {'h'}), SRecordLine('3', 0x1000, a),
                    SRecordLine('3', 0x1010, b), SRecordLine('3', 0x1020, c), s7}),
         0, Image(48, {{0, a}, {16, b}, {32, c}})},
        {"S3WordAddressedHasFactorTwo", Format::kS3,
         JoinLines({SRecordLine('3', 0x1000, a), SRecordLine('3', 0x1008, b), s7}), 0,
         Image(48, {{0, a}, {16, b}}), 2},
        {"S3DescendingAddresses", Format::kS3,
         JoinLines({SRecordLine('3', 0x1010, a), SRecordLine('3', 0x1000, b), s7}), kCorrupt},
        {"S3EqualFirstAddresses", Format::kS3,
         JoinLines({SRecordLine('3', 0x1000, a), SRecordLine('3', 0x1000, b), s7}), kCorrupt},
        {"S3LaterRecordsOutOfOrder", Format::kS3,
         JoinLines({SRecordLine('3', 0x1010, b), SRecordLine('3', 0x1020, c),
                    SRecordLine('3', 0x1000, a), s7}),
         0, Image(48, {{0, a}, {16, b}, {32, c}})},
        {"S3GapStaysErased", Format::kS3,
         JoinLines({SRecordLine('3', 0x1000, a), SRecordLine('3', 0x1040, b), s7}), 0,
         Image(0x50, {{0, a}, {0x40, b}})},
        {"S3ShortFirstRecordIsNotWordAddressing", Format::kS3,
         JoinLines({SRecordLine('3', 0x1000, Run(8, 0)), SRecordLine('3', 0x1008, a),
                    SRecordLine('3', 0x1018, b), s7}),
         0, Image(40, {{0, Run(8, 0)}, {8, a}, {24, b}})},
        {"S3WordAddressedAfterAGap", Format::kS3,
         JoinLines({SRecordLine('3', 0x1000, a), SRecordLine('3', 0x1100, b),
                    SRecordLine('3', 0x1108, c), s7}),
         0, Image((0x1118 - 0x1000) * 2, {{0, a}, {0x200, b}, {0x210, c}}), 2, 1024},
        {"S3StepFittingNoAddressing", Format::kS3,
         JoinLines({SRecordLine('3', 0x1000, a), SRecordLine('3', 0x1005, b), s7}), kCorrupt},
        {"S3SingleRecord", Format::kS3, JoinLines({SRecordLine('3', 0x2000, a), s7}), 0, a},
        {"S3WithoutEndRecord", Format::kS3,
         JoinLines({SRecordLine('3', 0x1000, a), SRecordLine('3', 0x1010, b)}), 0,
         Image(32, {{0, a}, {16, b}})},
        {"S3RecordsAfterEndAreIgnored", Format::kS3,
         JoinLines({SRecordLine('3', 0x1000, a), s7, SRecordLine('3', 0x1010, b), "junk"}), 0, a},
        {"S3SkipsS0AndS5AndBlankLines", Format::kS3,
         "\r\n" + SRecordLine('0', 0, {'x'}) + "\n\n" + SRecordLine('3', 0x10, a) + "\r\r\n" +
             SRecordLine('5', 1) + "\n" + s7 + "\n\n",
         0, a},
        {"S3LowerCaseDigits", Format::kS3,
         JoinLines({LowerCaseDigits(SRecordLine('3', 0xABCD, c))}), 0, c},
        {"S3RefusesLowerCaseStart", Format::kS3, "s" + SRecordLine('3', 0xABCD, a).substr(1),
         kCorrupt},
        {"S3BadChecksum", Format::kS3,
         JoinLines({SRecordLine('3', 0x1000, a), WithBadChecksum(SRecordLine('3', 0x1010, b)), s7}),
         kCorrupt},
        {"S3RefusesS1Record", Format::kS3,
         JoinLines({SRecordLine('3', 0x1000, a), SRecordLine('1', 0x1010, b), s7}), kCorrupt},
        {"S3RefusesS2Record", Format::kS3, JoinLines({SRecordLine('2', 0x1000, a), s7}), kCorrupt},
        {"S3RefusesForeignLine", Format::kS3, JoinLines({SRecordLine('3', 0x1000, a), "hello", s7}),
         kCorrupt},
        {"S3RefusesOverlongLine", Format::kS3,
         JoinLines({SRecordLine('3', 0x1000, Run(128, 0)), s7}), kCorrupt},
        {"S3RefusesCountWithoutData", Format::kS3, JoinLines({"S30500001000EA", s7}), kCorrupt},
        {"S3RefusesTruncatedRecord", Format::kS3,
         JoinLines({SRecordLine('3', 0x1000, a).substr(0, 20), s7}), kCorrupt},
        {"S3RefusesTextWithoutRecords", Format::kS3, JoinLines({SRecordLine('0', 0), s7}),
         kCorrupt},
        {"S3RefusesImageLargerThanCapacity", Format::kS3,
         JoinLines({SRecordLine('3', 0x0000, a), SRecordLine('3', 0x100000, b), s7}), kCorrupt},
        {"S3ImageUpToCapacity", Format::kS3,
         JoinLines({SRecordLine('3', 0x1000, a), SRecordLine('3', 0x1010, b), s7}), 0,
         Image(32, {{0, a}, {16, b}}), 1, 32},
        {"S3EndsAtZeroByte", Format::kS3,
         JoinLines({SRecordLine('3', 0x1000, a)}) + std::string(1, '\0') + "garbage", 0, a},
        // S2
        {"S2ThreeRecords", Format::kS2,
         JoinLines({SRecordLine('2', 0x010000, a), SRecordLine('2', 0x010010, b),
                    SRecordLine('2', 0x010020, c), SRecordLine('8', 0)}),
         0, Image(48, {{0, a}, {16, b}, {32, c}})},
        {"S2EndsAtS8", Format::kS2,
         JoinLines({SRecordLine('2', 0x100, a), SRecordLine('8', 0), SRecordLine('9', 0)}), 0, a},
        {"S2RefusesS7", Format::kS2, JoinLines({SRecordLine('2', 0x100, a), s7}), kCorrupt},
        {"S2RefusesS3Record", Format::kS2,
         JoinLines({SRecordLine('2', 0x100, a), SRecordLine('3', 0x110, b)}), kCorrupt},
        {"S2BadChecksum", Format::kS2, JoinLines({WithBadChecksum(SRecordLine('2', 0x100, a))}),
         kCorrupt},
        // Intel HEX
        {"HexGapBetweenRecords", Format::kIntelHex,
         JoinLines({IntelHexLine(0, 0x0000, a), IntelHexLine(0, 0x0020, b), eof}), 0,
         Image(48, {{0, a}, {32, b}})},
        {"HexOutOfOrderRecords", Format::kIntelHex,
         JoinLines({IntelHexLine(0, 0x0110, b), IntelHexLine(0, 0x0100, a), eof}), 0,
         Image(32, {{0, a}, {16, b}})},
        {"HexExtendedAddressBeforeData", Format::kIntelHex,
         JoinLines({IntelHexLine(4, 0, {0x00, 0x08}), IntelHexLine(0, 0x4000, a),
                    IntelHexLine(0, 0x4010, b), eof}),
         0, Image(32, {{0, a}, {16, b}})},
        {"HexSegmentsLieAtTheirRealAddresses", Format::kIntelHex,
         JoinLines({IntelHexLine(0, 0xFFE0, a), IntelHexLine(0, 0xFFF0, b),
                    IntelHexLine(4, 0, {0x00, 0x01}), IntelHexLine(0, 0x0000, c),
                    IntelHexLine(4, 0, {0x00, 0x02}), IntelHexLine(0, 0x0010, a),
                    IntelHexLine(0, 0x0000, b), eof}),
         0, Image(0x10040, {{0, a}, {16, b}, {32, c}, {0x10020, b}, {0x10030, a}}), 1, 0x10040},
        {"HexGapAcross64KiBStaysAGap", Format::kIntelHex,
         JoinLines({IntelHexLine(0, 0xFFF0, a), IntelHexLine(4, 0, {0x00, 0x01}),
                    IntelHexLine(0, 0x0010, b), eof}),
         0, Image(48, {{0, a}, {32, b}})},
        {"HexSegmentKeepsItsGaps", Format::kIntelHex,
         JoinLines({IntelHexLine(0, 0x0000, a), IntelHexLine(4, 0, {0x00, 0x01}),
                    IntelHexLine(0, 0x0100, b), IntelHexLine(0, 0x0120, c), eof}),
         0, Image(0x10130, {{0, a}, {0x10100, b}, {0x10120, c}}), 1, 0x10130},
        {"HexRefusesSegmentsFartherApartThanTheText", Format::kIntelHex,
         JoinLines({IntelHexLine(0, 0x0000, a), IntelHexLine(4, 0, {0x00, 0x01}),
                    IntelHexLine(0, 0x0100, b), eof}),
         kCorrupt},
        {"HexRefusesExtendedAddressWithBadChecksum", Format::kIntelHex,
         JoinLines({WithBadChecksum(IntelHexLine(4, 0, {0x00, 0x01})), IntelHexLine(0, 0, a), eof}),
         kCorrupt},
        {"HexRefusesStartAddressRecords", Format::kIntelHex,
         JoinLines({IntelHexLine(0, 0x0000, a), IntelHexLine(5, 0, {0, 0, 0x10, 0}), eof}),
         kCorrupt},
        {"HexEmptySegmentsAddNothing", Format::kIntelHex,
         JoinLines({IntelHexLine(4, 0, {0, 1}), IntelHexLine(4, 0, {0, 2}),
                    IntelHexLine(0, 0x0040, a), IntelHexLine(4, 0, {0, 3}), eof}),
         0, a},
        {"HexWithoutEndRecord", Format::kIntelHex,
         JoinLines({IntelHexLine(0, 0x0000, a), IntelHexLine(0, 0x0010, b)}), 0,
         Image(32, {{0, a}, {16, b}})},
        {"HexRecordsAfterEndAreIgnored", Format::kIntelHex,
         JoinLines({IntelHexLine(0, 0x0000, a), eof, IntelHexLine(0, 0x0010, b)}), 0, a},
        {"HexBadChecksum", Format::kIntelHex,
         JoinLines({IntelHexLine(0, 0x0000, a), WithBadChecksum(IntelHexLine(0, 0x0010, b)), eof}),
         kCorrupt},
        {"HexRefusesSegmentAddressRecord", Format::kIntelHex,
         JoinLines({IntelHexLine(2, 0, {0x10, 0x00}), IntelHexLine(0, 0x0000, a), eof}), kCorrupt},
        {"HexRefusesEmptyDataRecord", Format::kIntelHex,
         JoinLines({IntelHexLine(0, 0x0000, {}), eof}), kCorrupt},
        {"HexRefusesLineWithoutColon", Format::kIntelHex,
         JoinLines({IntelHexLine(0, 0x0000, a).substr(1), eof}), kCorrupt},
        {"HexRefusesTruncatedRecord", Format::kIntelHex,
         JoinLines({IntelHexLine(0, 0x0000, a).substr(0, 30), eof}), kCorrupt},
        {"HexRefusesOnlyEndRecord", Format::kIntelHex, JoinLines({eof}), kCorrupt},
        {"HexRefusesImageLargerThanCapacity", Format::kIntelHex,
         JoinLines({IntelHexLine(0, 0x0000, a), IntelHexLine(0, 0xFF00, b), eof}), kCorrupt},
    };
}

// A parameterised fixture with no members; each row returned by Cases() becomes one test instance.
class DecodeTable : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTable, GivesImageOrFileCorruption) {
    const DecodeCase& test = GetParam();
    FirmwareImage image;
    // A capacity of 0 in a row stands for the text's own length, so an image can be no larger than
    // its text unless the row sets more.
    const std::size_t capacity = test.capacity ? test.capacity : test.text.size();
    ASSERT_EQ(Decode(test.format, test.text, capacity, image), test.result);
    if (test.result == 0) {
        EXPECT_EQ(image.bytes, test.expected);
        EXPECT_EQ(image.factor, test.factor);
    } else {
        // On refusal the image must hold no bytes, even when records before the bad one were
        // valid.
        EXPECT_TRUE(image.bytes.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Records, DecodeTable, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<DecodeCase>& info) {
                             return info.param.name;
                         });

Bytes RandomImage(std::size_t size, unsigned seed) {
    // A fixed seed makes std::mt19937 yield the same bytes on every run, so a failure repeats. The
    // distribution draws int because uniform_int_distribution is not defined for byte-sized types.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes image(size);
    for (auto& value : image) {
        value = static_cast<std::uint8_t>(byte(random));
    }
    return image;
}

TEST(DecodeRoundTrip, LargeRandomImageThroughEveryFormat) {
    // Odd size and base, so that the last record is short and Intel HEX crosses several
    // 64 KiB boundaries in the middle of a record's span.
    const Bytes original = RandomImage(300001, 7);
    struct Encoded {
        const char* name;
        Format format;
        std::string text;
    };
    // 300001 = 9375 × 32 + 1 = 4687 × 64 + 33, so each S-record text ends with a short record.
    // Base 0x0800FFF0 makes the first Intel HEX record 16 bytes long, followed by a type 4 record.
    const Encoded encodings[] = {
        {"S2", Format::kS2, fixture::WriteSRecords(original, '2', 0x012345, 32)},
        {"S3", Format::kS3, fixture::WriteSRecords(original, '3', 0x08001234, 64)},
        {"IntelHex", Format::kIntelHex, fixture::WriteIntelHex(original, 0x0800FFF0, 32)},
    };
    for (const Encoded& encoded : encodings) {
        SCOPED_TRACE(encoded.name);
        FirmwareImage image;
        // Each byte takes two hex digits, so the text is more than twice the image size and this
        // capacity never binds.
        ASSERT_EQ(Decode(encoded.format, encoded.text, encoded.text.size(), image), 0);
        // Consecutive records advance by their own length, so every format must report factor 1.
        EXPECT_EQ(image.factor, 1u);
        // Comparing with == inside EXPECT_TRUE keeps a mismatch from printing both 300001-byte
        // vectors.
        EXPECT_TRUE(image.bytes == original);
    }
}

// The image is 4106 bytes in 32-byte records whose addresses advance by 16: 128 full records, then
// a 10-byte one at 0x4000 + 4096 / 2 = 0x4800. Under the table's sizing that decodes to (0x800 +
// 10) × 2 = 4116 bytes, leaving a 10-byte tail that must be fill.
TEST(DecodeRoundTrip, WordAddressedImageLeavesOnlyErasedTail) {
    const Bytes original = RandomImage(4096 + 10, 11);
    const std::string text = fixture::WriteSRecords(original, '3', 0x4000, 32, true);
    FirmwareImage image;
    ASSERT_EQ(DecodeSRecordImage(text, SRecordFormat::kS3, text.size(), image), 0);
    EXPECT_EQ(image.factor, 2u);
    // Stopping here keeps the comparison below from reading past the decoded bytes.
    ASSERT_GE(image.bytes.size(), original.size());
    EXPECT_TRUE(std::equal(original.begin(), original.end(), image.bytes.begin()));
    for (std::size_t index = original.size(); index < image.bytes.size(); ++index) {
        // ASSERT rather than EXPECT reports only the first wrong index instead of one failure per
        // byte.
        ASSERT_EQ(image.bytes[index], kImageFillByte) << index;
    }
}

}  // namespace
