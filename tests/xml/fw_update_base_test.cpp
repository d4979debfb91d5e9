// The firmware file holder: parser selection, part clearing, the two CRCs, the error texts of
// the firmware update service, and the bounded firmware version field.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "datamodel/error_codes.h"
#include "tests/xml/firmware_file_fixture.h"
#include "xml/fw_update_error_codes.h"

namespace fwtest {
namespace {

class ParserSelection : public FirmwareFileTest {};

// Selecting a file of the same format keeps the same parser object, and with it the checksum
// switch turned off here; changing format and back makes a new version-1 parser.
TEST_F(ParserSelection, KeepsAParserOfTheRightKindWithItsSwitches) {
    const std::string v1 = WriteFile("a.vorn.fw.xml", GenerateFirmwareFile(TypicalFile(1)));
    const std::string v2 = WriteFile("b.vorn.fw.xml", GenerateFirmwareFile(TypicalFile(2)));
    ASSERT_EQ(holder_.SelectFirmwareFileParser(v1), 0);
    QSDM_XmlParser_Base* first = holder_.Parser();
    ASSERT_NE(dynamic_cast<QSDM_XmlParser_ReaderFirmwareUpdateFile*>(first), nullptr);
    first->SetVerifyChecksum(false);
    ASSERT_EQ(holder_.SelectFirmwareFileParser(v1), 0);
    EXPECT_EQ(holder_.Parser(), first);

    ASSERT_EQ(holder_.SelectFirmwareFileParser(v2), 0);
    EXPECT_NE(dynamic_cast<QSDM_XmlParser_ReaderFirmwareUpdateFileV2*>(holder_.Parser()), nullptr);
    ASSERT_EQ(holder_.SelectFirmwareFileParser(v1), 0);
    // A new version-1 parser verifies again: a wrong checksum is found.
    GenFile damaged = TypicalFile(1);
    damaged.checksum = 1;
    const std::string bad = WriteFile("c.vorn.fw.xml", GenerateFirmwareFile(damaged));
    EXPECT_EQ(holder_.Parser()->ReadHeaderOnly(bad, "", "", Key(), false), kQsdmErrChecksum);
}

TEST_F(ParserSelection, RefusesFilesOfNeitherFormatAndKeepsTheParser) {
    ASSERT_EQ(holder_.SelectFirmwareFileParser(
                  WriteFile("a.vorn.fw.xml", GenerateFirmwareFile(TypicalFile(2)))),
              0);
    QSDM_XmlParser_Base* kept = holder_.Parser();
    GenFile older = TypicalFile(1);
    older.documentVersion = "1.2";  // readable, but selection wants exactly 1.3
    // Refused are a version-1.2 file, a version-1 file whose root is renamed ORVI, a cut text of
    // another document type, and a path that does not exist; each must leave the previous parser
    // in place.
    const std::string refused[] = {
        WriteFile("b.xml", GenerateFirmwareFile(older)),
        WriteFile("c.xml", ReplaceOnce(GenerateFirmwareFile(TypicalFile(1)), "<VORN>", "<ORVI>")),
        WriteFile("d.xml",
                  "<?xml version=\"1.0\"?>\r\n<VORN>\r\n<document-type>Reader Profile "
                  "File</document-type>\r\n"),
        (folder_ / "missing.xml").string()};
    for (const std::string& path : refused) {
        EXPECT_EQ(holder_.SelectFirmwareFileParser(path), FwUpdErrNotSupported) << path;
        EXPECT_EQ(holder_.Parser(), kept);
    }
    // A version-1 parser made directly reads the 1.2 file's header, so the refusal comes from the
    // selection alone.
    QSDM_XmlParser_ReaderFirmwareUpdateFile direct(holder_);
    EXPECT_EQ(direct.ReadHeaderOnly(refused[0], "", "", Key(), false), 0);
}

// An empty file selects the version-1 parser instead of being refused.
TEST_F(ParserSelection, EmptyFileCountsAsVersion1) {
    ASSERT_EQ(holder_.SelectFirmwareFileParser(WriteFile("empty.vorn.fw.xml", "")), 0);
    EXPECT_NE(dynamic_cast<QSDM_XmlParser_ReaderFirmwareUpdateFile*>(holder_.Parser()), nullptr);
}

// Reset must bring back the default state of every field set here, arrays and vectors included.
TEST(FwUpdRecords, NewAndResetReaderRecordsAreEqual) {
    FwUpdReaderRecord record;
    record.hasPortTypes = true;
    record.readerName = "x";
    record.minFirmwareVersions[2] = 1;
    record.readerAssemblies = {1};
    record.hasMinFirmwareVersion[4] = true;
    record.Reset();
    EXPECT_TRUE(record == FwUpdReaderRecord{});
}

// The field holds 63 characters; a longer text returns kQsdmErrStringLength and keeps the previous
// value.
TEST(FwUpdRecords, FirmwareVersionFieldTakesAtMost63Characters) {
    FwUpdControllerPart part;
    EXPECT_EQ(part.SetFirmwareVersion(std::string(63, '1')), 0);
    EXPECT_EQ(part.FirmwareVersion().size(), 63u);
    EXPECT_EQ(part.SetFirmwareVersion(std::string(64, '2')), kQsdmErrStringLength);
    EXPECT_EQ(part.FirmwareVersion(), std::string(63, '1'));
    EXPECT_EQ(part.SetFirmwareVersion("1.0"), 0);
    EXPECT_EQ(part.FirmwareVersion(), "1.0");
    // Index 4 lies past the terminator at index 3, so the earlier 63-character content must be
    // cleared there, not only ended.
    EXPECT_EQ(part.firmwareVersion[4], '\0');
}

// ClearPart must equal a default-constructed part, covering flags, data, partition maps and the
// version text.
TEST(FwUpdRecords, ClearPartResetsEverything) {
    FwUpdControllerPart part;
    part.hasPartitions = part.verifyFlashSize = true;
    part.data = {1, 2, 3};
    part.checksum = part.flashSize = 9;
    part.partitionData[1] = {4};
    part.partitionChecksum[1] = 5;
    ASSERT_EQ(part.SetFirmwareVersion("9.9.9"), 0);
    QSDM_FwUpdBase::ClearPart(part);
    EXPECT_TRUE(part == FwUpdControllerPart{});
}

// An MSB-first CRC with polynomial 0x1021 and start 0, masked to 16 bits at each step, serving as
// the independent reference for Crc16Ccitt128.
std::uint32_t XmodemReference(const std::uint8_t* data, std::size_t length) {
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= static_cast<std::uint32_t>(data[i]) << 8;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) & 0xFFFF : (crc << 1) & 0xFFFF;
        }
    }
    return crc;
}

// Checks two start values on "123456789", that an empty span returns the start value unchanged,
// and agreement with the generator's CRC over 1000 pattern bytes.
TEST(FwUpdCrc, Crc16MatchesTheCataloguedCheckValues) {
    const std::string check = "123456789";
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(check.data()),
                                              check.size());
    EXPECT_EQ(QSDM_FwUpdBase::Crc16(bytes, 0xFFFF), 0x6F91u);  // CRC-16/MCRF4XX
    EXPECT_EQ(QSDM_FwUpdBase::Crc16(bytes, 0), 0x2189u);       // CRC-16/KERMIT
    EXPECT_EQ(QSDM_FwUpdBase::Crc16({}, 0x1234), 0x1234u);
    const std::vector<std::uint8_t> pattern = PatternBytes(1000, 3);
    EXPECT_EQ(QSDM_FwUpdBase::Crc16(pattern, 0xFFFF),
              ReferenceCrc16(0xFFFF, pattern.data(), pattern.size()));
}

// A zeroed packet gives 0, since with start 0 zero bytes never set a bit; three pattern packets
// are then compared with the reference.
TEST(FwUpdCrc, Crc16Ccitt128IsXmodemOfOnePacket) {
    std::array<std::uint8_t, 128> packet{};
    EXPECT_EQ(QSDM_FwUpdBase::Crc16Ccitt128(packet), 0u);
    for (const std::uint32_t seed : {1u, 2u, 3u}) {
        const std::vector<std::uint8_t> bytes = PatternBytes(128, seed);
        std::copy(bytes.begin(), bytes.end(), packet.begin());
        EXPECT_EQ(QSDM_FwUpdBase::Crc16Ccitt128(packet), XmodemReference(packet.data(), 128));
    }
}

// Four exact texts are checked first; then every service code must carry the common prefix, a
// nonempty rest and fewer than 115 characters.
TEST(FwUpdErrorText, EveryServiceCodeHasItsText) {
    char text[kFwUpdErrorTextCapacity];
    const std::pair<int, const char*> samples[] = {
        {-400, "Error -400 in Firmware Update Service: Checksum error"},
        {-417, "Error -417 in Firmware Update Service: User canceled update process"},
        {-427,
         "Error -427 in Firmware Update Service: firmware file is not supported. One or "
         "more required criteria checks failed"},
        {-428,
         "Error -428 in Firmware Update Service: Selected update file requires a newer "
         "Update Tool version"}};
    for (const auto& [code, expected] : samples) {
        EXPECT_EQ(FirmwareUpdateErrorText(text, code), 0);
        EXPECT_STREQ(text, expected);
    }
    // Runs while code is at least -428, i.e. the 29 codes from -400 down to -428.
    for (int code = -400; code >= -428; --code) {
        ASSERT_EQ(FirmwareUpdateErrorText(text, code), 0);
        const std::string prefix =
            "Error " + std::to_string(code) + " in Firmware Update Service: ";
        EXPECT_TRUE(std::string(text).starts_with(prefix)) << text;
        EXPECT_GT(std::strlen(text), prefix.size());
        EXPECT_LT(std::strlen(text), 115u);
    }
    EXPECT_EQ(FirmwareUpdateErrorText(text, 0), 0);
    EXPECT_STREQ(text, "OK");
}

// -435 gets a written unknown-code text with its decimal and hex forms, while the other codes
// leave the buffer as it was; both return kQsdmErrUnknownErrorCode, and a null buffer returns
// kQsdmErrNullPointer.
TEST(FwUpdErrorText, CodesWithoutTextAreAnsweredWithMinus116) {
    char text[kFwUpdErrorTextCapacity] = "untouched";
    EXPECT_EQ(FirmwareUpdateErrorText(text, -435), kQsdmErrUnknownErrorCode);
    EXPECT_STREQ(text,
                 "Error -435 in Firmware Update Service: Unknown error code (-435 | 0xFFFFFE4D)");
    std::strcpy(text, "untouched");
    for (const int code : {-450, -399, -1, 1, -146}) {
        EXPECT_EQ(FirmwareUpdateErrorText(text, code), kQsdmErrUnknownErrorCode);
        EXPECT_STREQ(text, "untouched");
    }
    EXPECT_EQ(FirmwareUpdateErrorText(nullptr, -400), kQsdmErrNullPointer);
}

}  // namespace
}  // namespace fwtest
