// Reading firmware files made by the independent generator: both format versions, whole and
// header only, with and without verification, and the element rules of the format.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "datamodel/error_codes.h"
#include "tests/xml/firmware_file_fixture.h"
#include "xml/fw_update_error_codes.h"

namespace fwtest {
namespace {

class ReadTypicalFile : public FirmwareFileTest,
                        public ::testing::WithParamInterface<std::tuple<int, ReadKind>> {};

TEST_P(ReadTypicalFile, FillsRecordsAndVerifies) {
    const auto [format, kind] = GetParam();
    const GenFile file = TypicalFile(format);
    ASSERT_EQ(Read(WriteFile("typical.vorn.fw.xml", GenerateFirmwareFile(file)), kind), 0);
    EXPECT_EQ(Parser().Format().formatVersion, format);

    const FwUpdReaderRecord& reader = holder_.ReaderRecord();
    EXPECT_EQ(reader.readerType, 44u);
    // Minimum firmware versions are keyed by controller code and packed one byte per part, so
    // 0x010407 is 1.4.7; the flag array is indexed by code minus one, which is why codes 2 and 3
    // set hasMinFirmwareVersion[1] and [2] and leave [0] false.
    EXPECT_EQ(reader.minFirmwareVersions,
              (std::map<std::uint32_t, std::uint32_t>{{2, 0x020100}, {3, 0x010407}}));
    EXPECT_TRUE(reader.hasMinFirmwareVersion[1]);
    EXPECT_TRUE(reader.hasMinFirmwareVersion[2]);
    EXPECT_FALSE(reader.hasMinFirmwareVersion[0]);
    EXPECT_TRUE(reader.hasDeviceId && reader.hasCustomerId && reader.hasReaderFunctions &&
                reader.hasTransponderDriver && reader.hasRegion);
    EXPECT_EQ(reader.deviceId, 0x12345678u);
    EXPECT_EQ(reader.readerFunctions, 0x2001u);
    EXPECT_EQ(reader.portTypes, kFirmwarePortSerial | kFirmwarePortLan | kFirmwarePortUsb);
    EXPECT_EQ(reader.firmwareIdentifier, "00112233445566778899");
    EXPECT_EQ(reader.optionalItems, (std::vector<std::string>{"first note", "second note"}));
    // The read leaves readerName empty; the round trip in the write tests removes it from its
    // expectation for the same reason.
    EXPECT_TRUE(reader.readerName.empty());
    // Reader revisions and assemblies exist only in format 2; a format-1 read leaves both flags
    // false.
    if (format == 2) {
        EXPECT_EQ(reader.readerRevisions, (std::vector<std::uint8_t>{1, 2}));
        EXPECT_EQ(reader.readerAssemblies, (std::vector<std::uint8_t>{0}));
    } else {
        EXPECT_FALSE(reader.hasReaderRevisions || reader.hasReaderAssemblies);
    }

    // The update list follows the controller order of the file: the RFC part (2) before the acc
    // part (3).
    EXPECT_EQ(holder_.UpdateList(), (std::vector<std::uint32_t>{2, 3}));
    ASSERT_EQ(holder_.Parts().size(), 2u);
    // Parts is a multimap keyed by controller type, so find returns the first part of that type.
    const FwUpdControllerPart& rfc = *holder_.Parts().find(2)->second;
    EXPECT_EQ(rfc.controllerSubType, 1u);
    EXPECT_EQ(rfc.FirmwareVersion(), "02.03.04");
    EXPECT_TRUE(rfc.hasOptionalInfo && rfc.verifyRevisionCode && rfc.verifyFlashSize);
    EXPECT_EQ(rfc.revisionCode, 0x0Fu);
    EXPECT_EQ(rfc.flashSize, 512u);
    // dataLength is the length of the base64 text, not of the decoded image.
    EXPECT_EQ(rfc.dataLength, ReferenceBase64(file.controllers[0].data).size());
    // The image checksum is a CRC-16 started at 0xFFFF over the first 1000 bytes of the image.
    EXPECT_EQ(rfc.checksum, ReferenceCrc16(0xFFFF, file.controllers[0].data.data(), 1000));
    EXPECT_FALSE(rfc.hasPartitions);

    const FwUpdControllerPart& acc = *holder_.Parts().find(3)->second;
    // This part carries its image as partitions, so its part-level dataLength stays 0 and its data
    // stays empty.
    EXPECT_TRUE(acc.hasBank && acc.accReset && !acc.rfcReset && acc.hasPartitions);
    EXPECT_EQ(acc.bankNumber, 1u);
    EXPECT_EQ(acc.dataLength, 0u);
    EXPECT_TRUE(acc.data.empty());
    // Partition lengths are base64 lengths too, keyed by partition number: 300 bytes give 300 / 3
    // * 4 = 400 characters for partition 2.
    EXPECT_EQ(acc.partitionDataLength,
              (std::map<std::uint32_t, std::uint32_t>{{1, 404}, {2, 400}}));
    // The generator lists partition 2 first, as partitions[0]; the records still key it by its
    // number.
    EXPECT_EQ(acc.partitionChecksum.at(2),
              ReferenceCrc16(0xFFFF, file.controllers[1].partitions[0].data.data(), 300));

    // Only the whole read decodes images; the header-only read keeps lengths and checksums but
    // leaves every data buffer empty.
    if (kind == ReadKind::kWhole) {
        EXPECT_EQ(rfc.data, file.controllers[0].data);
        EXPECT_EQ(acc.partitionData.at(2), file.controllers[1].partitions[0].data);
        EXPECT_EQ(acc.partitionData.at(1), file.controllers[1].partitions[1].data);
        EXPECT_TRUE(DataBlocksMatchTheirCrcs());
    } else {
        EXPECT_TRUE(rfc.data.empty());
        EXPECT_TRUE(acc.partitionData.empty());
    }
}

// Builds names such as Version2_HeaderOnly, so a failing case shows its format and read kind.
std::string ReadCaseName(const ::testing::TestParamInfo<std::tuple<int, ReadKind>>& info) {
    const auto [format, kind] = info.param;
    return "Version" + std::to_string(format) +
           (kind == ReadKind::kWhole ? "_Whole" : "_HeaderOnly");
}

// Combine makes four cases: formats 1 and 2, each read whole and header only.
INSTANTIATE_TEST_SUITE_P(BothFormats, ReadTypicalFile,
                         ::testing::Combine(::testing::Values(1, 2),
                                            ::testing::Values(ReadKind::kWhole,
                                                              ReadKind::kHeaderOnly)),
                         ReadCaseName);

class ReadRules : public FirmwareFileTest {};

// A checksum that differs in its lowest bit must fail verification for both formats and both
// kinds, and must pass once verification is turned off.
TEST_F(ReadRules, VerificationOffReadsAFileWithAWrongChecksum) {
    for (const int format : {1, 2}) {
        GenFile file = TypicalFile(format);
        file.checksum = DocumentChecksum(file) ^ 1;
        const std::string text = GenerateFirmwareFile(file);
        for (const ReadKind kind : {ReadKind::kWhole, ReadKind::kHeaderOnly}) {
            // On the checksum error the parts and the update list are emptied, while the reader
            // record keeps what was read before the test.
            EXPECT_EQ(ReadText(text, kind, true), kQsdmErrChecksum);
            EXPECT_TRUE(holder_.Parts().empty());
            EXPECT_TRUE(holder_.UpdateList().empty());
            // What was read before the checksum test stays.
            EXPECT_EQ(holder_.ReaderRecord().readerType, 44u);
            EXPECT_EQ(ReadText(text, kind, false), 0);
            EXPECT_EQ(holder_.Parts().size(), 2u);
        }
    }
}

// Two required versions for the code RFC (2): the first, 1.2.3, is kept as 0x010203, and the later
// 4.5.6 is ignored.
TEST_F(ReadRules, FirstRequiredVersionOfACodeWins) {
    GenFile file = TypicalFile(1);
    file.requiredVersions = {{"RFC", "1.2.3"}, {"RFC", "4.5.6"}};
    ASSERT_EQ(ReadText(GenerateFirmwareFile(file), ReadKind::kWhole), 0);
    EXPECT_EQ(holder_.ReaderRecord().minFirmwareVersions.at(2), 0x010203u);
}

// TCP and LAN both set kFirmwarePortLan, Bluetooth sets its own bit and Infrared sets none;
// hasPortTypes is true even when no text set a bit.
TEST_F(ReadRules, PortTypeTextsSetTheirBits) {
    GenFile file = TypicalFile(2);
    file.portTypes = {"TCP", "LAN", "Bluetooth", "Infrared"};
    ASSERT_EQ(ReadText(GenerateFirmwareFile(file), ReadKind::kWhole), 0);
    EXPECT_TRUE(holder_.ReaderRecord().hasPortTypes);
    EXPECT_EQ(holder_.ReaderRecord().portTypes, kFirmwarePortLan | kFirmwarePortBluetooth);

    file.portTypes = {"Infrared"};
    ASSERT_EQ(ReadText(GenerateFirmwareFile(file), ReadKind::kWhole), 0);
    EXPECT_TRUE(holder_.ReaderRecord().hasPortTypes);
    EXPECT_EQ(holder_.ReaderRecord().portTypes, 0u);
}

// Document version 1.2 must read and verify with the format-1 parser for one, two and no port
// types, whole and header only.
TEST_F(ReadRules, Version12FileChecksumsItsPortTypesAsOneCode) {
    for (const auto& ports :
         std::vector<std::vector<std::string>>{{"USB"}, {"USB", "Serial"}, {}}) {
        GenFile file = TypicalFile(1);
        file.documentVersion = "1.2";
        file.portTypes = ports;
        EXPECT_EQ(ReadAs(1, GenerateFirmwareFile(file), ReadKind::kWhole), 0);
        EXPECT_EQ(ReadAs(1, GenerateFirmwareFile(file), ReadKind::kHeaderOnly), 0);
    }
}

// Neither "0" nor "yes" turns verification on, and a value whose verification is off is stored as
// 0 rather than as the number in the file.
TEST_F(ReadRules, VerifyAttributeDecidesWhetherACpuValueCounts) {
    GenFile file = TypicalFile(1);
    file.controllers[0].optionalInfo->revisionVerify = "0";
    file.controllers[0].optionalInfo->flashVerify = "yes";
    ASSERT_EQ(ReadText(GenerateFirmwareFile(file), ReadKind::kWhole), 0);
    const FwUpdControllerPart& rfc = *holder_.Parts().find(2)->second;
    EXPECT_FALSE(rfc.verifyRevisionCode);
    EXPECT_EQ(rfc.revisionCode, 0u);
    EXPECT_FALSE(rfc.verifyFlashSize);
    EXPECT_EQ(rfc.flashSize, 0u);
}

// The generator writes partition 2 before partition 1, yet both maps begin at partition 1 because
// they are ordered by number.
TEST_F(ReadRules, PartitionsAreKeptInAscendingNumberWhateverTheirOrder) {
    GenFile file = TypicalFile(1);
    ASSERT_EQ(ReadText(GenerateFirmwareFile(file), ReadKind::kWhole), 0);
    const FwUpdControllerPart& acc = *holder_.Parts().find(3)->second;
    EXPECT_EQ(acc.partitionData.begin()->first, 1u);
    EXPECT_EQ(acc.partitionChecksum.begin()->first, 1u);
}

// File order acc, RFC, RFC: the update list repeats type 2 once per part, and equal_range returns
// the two RFC parts in the order the file holds them.
TEST_F(ReadRules, PartsOfOneTypeKeepFileOrderAndTheUpdateListFollowsTheFile) {
    GenFile file = TypicalFile(1);
    GenController second = file.controllers[0];
    second.firmwareVersion = "09.09.09";
    second.bank = 2;
    file.controllers = {file.controllers[1], file.controllers[0], second};
    ASSERT_EQ(ReadText(GenerateFirmwareFile(file), ReadKind::kWhole), 0);
    EXPECT_EQ(holder_.UpdateList(), (std::vector<std::uint32_t>{3, 2, 2}));
    const auto [first, last] = holder_.Parts().equal_range(2);
    ASSERT_EQ(std::distance(first, last), 2);
    EXPECT_EQ(first->second->FirmwareVersion(), "02.03.04");
    EXPECT_EQ(std::next(first)->second->FirmwareVersion(), "09.09.09");
}

// 70000 bytes give 4 * 23334 = 93336 base64 characters; wrapped every 76 characters with either
// line end, dataLength must still equal that unwrapped count and the whole read must decode the
// same bytes.
TEST_F(ReadRules, WrappedBase64DecodesToTheSameBytes) {
    GenFile file = TypicalFile(2);
    file.controllers[0].data = PatternBytes(70000, 9);
    const std::uint32_t oneLineLength =
        static_cast<std::uint32_t>(ReferenceBase64(file.controllers[0].data).size());
    file.base64LineLength = 76;
    for (const std::string lineEnd : {"\r\n", "\n"}) {
        file.lineEnd = lineEnd;
        for (const ReadKind kind : {ReadKind::kWhole, ReadKind::kHeaderOnly}) {
            ASSERT_EQ(ReadText(GenerateFirmwareFile(file), kind), 0);
            const FwUpdControllerPart& rfc = *holder_.Parts().find(2)->second;
            EXPECT_EQ(rfc.dataLength, oneLineLength);
            if (kind == ReadKind::kWhole) {
                EXPECT_EQ(rfc.data, file.controllers[0].data);
                EXPECT_EQ(holder_.Parts().find(3)->second->partitionData.size(), 2u);
            }
            // Partition checksums come after the wrapped data in the file, so finding both in
            // either kind shows no element was lost behind the data.
            EXPECT_EQ(holder_.Parts().find(3)->second->partitionChecksum.size(), 2u);
        }
    }
}

// The data text is decoded where the document holds it; entities and bytes outside the
// base64 alphabet must still be dropped as characters, never read as the letters they are
// written with.
TEST_F(ReadRules, EntitiesAndForeignBytesInsideDataAreDroppedAsCharacters) {
    for (const int format : {1, 2}) {
        GenFile file = TypicalFile(format);
        file.controllers[0].data = PatternBytes(301, 5);
        const std::string base64 = ReferenceBase64(file.controllers[0].data);
        // 301 bytes give 404 characters; cutting after 101, which is 25 groups of four plus one,
        // puts the entities and the 0xE9 byte inside a four-character group.
        const std::string spoilt =
            "&amp;" + base64.substr(0, 101) + "&lt;\xE9&quot;" + base64.substr(101) + "&gt;";
        // The "<" after the base64 anchors the match to the whole data text.
        const std::string text = ReplaceOnce(GenerateFirmwareFile(file), "<data>" + base64 + "<",
                                             "<data>" + spoilt + "<");
        ASSERT_EQ(ReadText(text, ReadKind::kWhole), 0) << format;
        EXPECT_EQ(holder_.Parts().find(2)->second->data, file.controllers[0].data) << format;
        EXPECT_TRUE(DataBlocksMatchTheirCrcs());
    }
}

// Sizes 1 to 4 cover every padding case: 1 byte ends in "==", 2 in "=", 3 has no padding and 4
// starts a second group.
TEST_F(ReadRules, OneByteAndTwoByteImagesReadBack) {
    for (const std::size_t size : {1u, 2u, 3u, 4u}) {
        GenFile file = TypicalFile(1);
        file.controllers[0].data = PatternBytes(size, 4);
        ASSERT_EQ(ReadText(GenerateFirmwareFile(file), ReadKind::kWhole), 0) << size;
        EXPECT_EQ(holder_.Parts().find(2)->second->data, file.controllers[0].data) << size;
        EXPECT_TRUE(DataBlocksMatchTheirCrcs());
    }
}

// A wrong partition CRC is not a read error; the read returns 0 and only the fixture's CRC check
// reports the mismatch.
TEST_F(ReadRules, DamagedDataCrcsStillReadAndAreLeftForTheUpdateEngineToFind) {
    GenFile file = TypicalFile(2);
    file.controllers[1].partitions[0].checksum = 0x1234;  // partition 2; partition 1 is fine
    ASSERT_EQ(ReadText(GenerateFirmwareFile(file), ReadKind::kWhole), 0);
    EXPECT_FALSE(DataBlocksMatchTheirCrcs());

    file = TypicalFile(2);
    file.controllers[0].checksum = 0x1FFFF;  // above 0xFFFF never matches
    ASSERT_EQ(ReadText(GenerateFirmwareFile(file), ReadKind::kWhole), 0);
    EXPECT_FALSE(DataBlocksMatchTheirCrcs());
}

// Changing the reader name keeps the document checksum valid, so that element is not covered.
TEST_F(ReadRules, ControllerChecksumReaderNameAndDataAreOutsideTheDocumentChecksum) {
    GenFile file = TypicalFile(1);
    const std::string original = GenerateFirmwareFile(file);
    const std::string renamed =
        ReplaceOnce(original, "<reader-name>Test reader<", "<reader-name>Other name<");
    EXPECT_EQ(ReadText(renamed, ReadKind::kWhole), 0);
    // The damaged copy changes a controller checksum and one image byte but keeps the checksum of
    // the unchanged file, and it still verifies.
    GenFile damaged = file;
    damaged.controllers[0].checksum = 77;
    damaged.controllers[0].data[5] ^= 0xFF;
    damaged.checksum = DocumentChecksum(file);
    EXPECT_EQ(ReadText(GenerateFirmwareFile(damaged), ReadKind::kWhole), 0);
}

// Each copy changes one covered field (an optional item, an image length, the assemblies, a
// partition length) and keeps the original checksum, so each must fail verification.
TEST_F(ReadRules, ChangesToCoveredFieldsBreakTheChecksum) {
    const GenFile file = TypicalFile(2);
    const std::uint32_t stored = DocumentChecksum(file);
    std::vector<GenFile> changed(4, file);
    changed[0].optionalItems[0] = "first notE";
    changed[1].controllers[0].dataLength = 1337;
    changed[2].readerAssemblies = {1};
    changed[3].controllers[1].partitions[0].dataLength = 399;
    for (GenFile& damaged : changed) {
        damaged.checksum = stored;
        EXPECT_EQ(ReadText(GenerateFirmwareFile(damaged), ReadKind::kWhole, true),
                  kQsdmErrChecksum);
    }
}

// Three parts, two of them RFC; exchanging the two RFC parts breaks the checksum, so the order of
// parts within one type is covered.
TEST_F(ReadRules, SwappingPartsOfOneTypeChangesTheChecksumButOfTwoTypesDoesNot) {
    GenFile file = TypicalFile(1);
    GenController other = file.controllers[0];
    other.subType = 9;
    file.controllers.push_back(other);
    GenFile swapped = file;
    std::swap(swapped.controllers[0], swapped.controllers[2]);  // two RFC parts
    swapped.checksum = DocumentChecksum(file);
    EXPECT_EQ(ReadText(GenerateFirmwareFile(swapped), ReadKind::kWhole), kQsdmErrChecksum);

    // Exchanging an RFC part with the acc part keeps the checksum valid, so the order between
    // types is not covered; the update list then follows the new file order.
    swapped = file;
    std::swap(swapped.controllers[0], swapped.controllers[1]);  // RFC and ACC
    swapped.checksum = DocumentChecksum(file);
    EXPECT_EQ(ReadText(GenerateFirmwareFile(swapped), ReadKind::kWhole), 0);
    EXPECT_EQ(holder_.UpdateList(), (std::vector<std::uint32_t>{3, 2, 2}));
}

// The second argument names the expected vendor: left empty, a file from another vendor is refused
// with kXmlErrFileType; named, the file reads both whole and header only.
TEST_F(ReadRules, AnotherVendorIsAcceptedWhenTheCallerNamesIt) {
    GenFile file = TypicalFile(1);
    file.vendor = "SOMEONE ELSE";
    const std::string path = WriteFile("vendor.vorn.fw.xml", GenerateFirmwareFile(file));
    ASSERT_EQ(holder_.SelectFirmwareFileParser(path), 0);
    EXPECT_EQ(Parser().ReadDocument(path, "", "", Key()), kXmlErrFileType);
    EXPECT_EQ(Parser().ReadDocument(path, "SOMEONE ELSE", "", Key()), 0);
    EXPECT_EQ(Parser().ReadHeaderOnly(path, "SOMEONE ELSE", "", Key(), false), 0);
}

// With its last argument true, ReadHeaderOnly decodes the images just as a whole read does.
TEST_F(ReadRules, ReadHeaderOnlyWithReadDataReadsTheImagesAndLeavesTheSwitchSet) {
    const GenFile file = TypicalFile(1);
    const std::string path = WriteFile("whole.vorn.fw.xml", GenerateFirmwareFile(file));
    ASSERT_EQ(holder_.SelectFirmwareFileParser(path), 0);
    ASSERT_EQ(Parser().ReadHeaderOnly(path, "", "", Key(), true), 0);
    EXPECT_EQ(holder_.Parts().find(2)->second->data, file.controllers[0].data);
    ASSERT_EQ(Parser().ReadDocument(path, "", "", Key()), 0);
    EXPECT_FALSE(holder_.Parts().find(2)->second->data.empty());
}

// A first successful read fills the holder and the last error is then set to 5, so it can be seen
// that the refusals below touch neither.
TEST_F(ReadRules, EmptyFileNameIsRefusedWithoutTouchingTheHolder) {
    ASSERT_EQ(ReadText(GenerateFirmwareFile(TypicalFile(1)), ReadKind::kWhole), 0);
    Parser().SetLastError(5);
    // The two entry points refuse an empty name with different codes: kQsdmErrStringLength here,
    // and kQsdmErrNullPointer from ReadHeaderOnly.
    EXPECT_EQ(Parser().ReadDocument("", "", "", Key()), kQsdmErrStringLength);
    EXPECT_EQ(Parser().GetLastError(), 5);
    EXPECT_EQ(holder_.Parts().size(), 2u);
    EXPECT_EQ(Parser().ReadHeaderOnly("", "", "", Key(), false), kQsdmErrNullPointer);
    // A file that does not exist fails when it is opened.
    EXPECT_EQ(Parser().ReadHeaderOnly((folder_ / "missing").string(), "", "", Key(), false),
              kQsdmErrFileOpen);
}

}  // namespace
}  // namespace fwtest
