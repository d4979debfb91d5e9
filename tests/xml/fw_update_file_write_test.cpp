// Writing firmware files: what is written reads back into the same records and verifies,
// both with the system's reader and with the independent TinyXML check; and the write rules
// and refusals of the format.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "datamodel/error_codes.h"
#include "tests/xml/firmware_file_fixture.h"
#include "tests/xml/independent_firmware_check.h"
#include "xml/fw_update_error_codes.h"

namespace fwtest {
namespace {

// Every part of `a` equals the part at the same place of `b`.
void ExpectSameParts(const QSDM_FwUpdBase::PartMap& a, const QSDM_FwUpdBase::PartMap& b) {
    // ASSERT_EQ returns only from this helper, so the calling test goes on after a size mismatch.
    ASSERT_EQ(a.size(), b.size());
    // Both maps are walked side by side, so parts of one type are compared in their stored order
    // and that order must match.
    for (auto left = a.begin(), right = b.begin(); left != a.end(); ++left, ++right) {
        EXPECT_EQ(left->first, right->first);
        EXPECT_TRUE(*left->second == *right->second) << "part of type " << left->first;
    }
}

class WriteFile : public FirmwareFileTest, public ::testing::WithParamInterface<int> {
protected:
    // Writes holder with the format-1 or the format-2 parser into the test folder, and returns the
    // path even when the write fails, because EXPECT_EQ does not stop the test.
    std::string WriteHolder(QSDM_FwUpdBase& holder, int format, const std::string& name) {
        const std::string path = (folder_ / name).string();
        std::unique_ptr<QSDM_XmlParser_FirmwareUpdateFileCommon> parser;
        if (format == 1) {
            parser = std::make_unique<QSDM_XmlParser_ReaderFirmwareUpdateFile>(holder);
        } else {
            parser = std::make_unique<QSDM_XmlParser_ReaderFirmwareUpdateFileV2>(holder);
        }
        EXPECT_EQ(parser->WriteDocument(path, "", "", Key()), 0);
        return path;
    }
};

TEST_P(WriteFile, RoundTripOfAGeneratedFileReadsBackTheSameRecords) {
    const int format = GetParam();
    // The generated file is read into holder_ first to get records exactly as the reader builds
    // them.
    ASSERT_EQ(ReadText(GenerateFirmwareFile(TypicalFile(format)), ReadKind::kWhole), 0);

    // A deep copy, with each part copied into a new unique_ptr, keeps the records being written
    // apart from holder_, which every later Read overwrites.
    QSDM_FwUpdBase copy;
    copy.ReaderRecord() = holder_.ReaderRecord();
    copy.UpdateList() = holder_.UpdateList();
    for (const auto& [type, part] : holder_.Parts()) {
        copy.Parts().emplace(type, std::make_unique<FwUpdControllerPart>(*part));
    }
    const std::string path = WriteHolder(copy, format, "copy.vorn.fw.xml");

    // The TinyXML-based check parses the written file on its own and recomputes the document
    // checksum and the data CRCs.
    const IndependentCheck check = CheckFirmwareFileIndependently(path);
    EXPECT_EQ(check.error, "");
    EXPECT_TRUE(check.documentChecksumMatches);
    EXPECT_TRUE(check.dataCrcsMatch);

    // Kept before the rereads, which replace holder_'s reader record.
    const FwUpdReaderRecord original = holder_.ReaderRecord();
    // Both kinds must give the same reader record and update list; parts are compared only after a
    // whole read, because a header-only read leaves the data empty.
    for (const ReadKind kind : {ReadKind::kWhole, ReadKind::kHeaderOnly}) {
        ASSERT_EQ(Read(path, kind), 0);
        EXPECT_EQ(Parser().Format().formatVersion, format);
        EXPECT_TRUE(holder_.ReaderRecord() == original);
        EXPECT_EQ(holder_.UpdateList(), copy.UpdateList());
    }
    ASSERT_EQ(Read(path, ReadKind::kWhole), 0);
    ExpectSameParts(holder_.Parts(), copy.Parts());
    EXPECT_TRUE(DataBlocksMatchTheirCrcs());
}

TEST_P(WriteFile, HandFilledHolderReadsBackWithLargeNumbersAndEveryFlag) {
    const int format = GetParam();
    QSDM_FwUpdBase holder;
    FwUpdReaderRecord& reader = holder.ReaderRecord();
    reader.readerName = "RV TEST";
    reader.readerType = 863;
    // Codes 1 and 8 pair with flags [0] and [7], the flag index being the code minus one.
    reader.minFirmwareVersions = {{1, MakeFirmwareVersion(1, 2, 3)},
                                  {8, MakeFirmwareVersion(255, 0, 9)}};
    reader.hasMinFirmwareVersion[0] = reader.hasMinFirmwareVersion[7] = true;
    reader.hasDeviceId = true;
    reader.deviceId = 0xFFFFFFF0;  // written as a negative "%d"
    reader.hasRegion = true;
    reader.region = 2;
    reader.hasPortTypes = true;
    reader.portTypes = kFirmwarePortLan | kFirmwarePortBluetooth;
    reader.hasOptionalItems = true;
    // Characters with a meaning in XML must come back unchanged after the write and read.
    reader.optionalItems = {"a < b & \"c\""};
    reader.hasReaderRevisions = reader.hasReaderAssemblies = true;
    reader.readerRevisions = {0, 255};
    reader.readerAssemblies = {3};

    auto part = std::make_unique<FwUpdControllerPart>();
    part->controllerType = 2;
    part->hasBank = true;
    // bankNumber with its top bit set, like manufacturerId of 0xFFFFFFFF, must read back
    // unchanged.
    part->bankNumber = 0x80000001;
    part->rfcReset = true;
    ASSERT_EQ(part->SetFirmwareVersion("01.02.03"), 0);
    part->hasOptionalInfo = true;
    part->manufacturerId = 0xFFFFFFFF;
    part->revisionCode = 6;
    part->verifyRevisionCode = true;
    part->data = PatternBytes(1, 11);  // one byte: four characters ending in "=="
    // The stored checksum is the CRC-16 of the image, started at 0xFFFF.
    part->checksum = QSDM_FwUpdBase::Crc16(part->data, 0xFFFF);
    holder.Parts().emplace(2, std::move(part));
    holder.UpdateList() = {2};

    const std::string path = WriteHolder(holder, format, "hand.vorn.fw.xml");
    const std::string text = ReadFileText(path);
    // kFirmwarePortLan is written as two elements, TCP then LAN, joined by CR LF.
    EXPECT_NE(text.find("<port-type>TCP</port-type>\r\n<port-type>LAN</port-type>"),
              std::string::npos);
    // 0xFFFFFFF0 taken as a signed 32-bit value is -16.
    EXPECT_NE(text.find("<device-id>-16</device-id>"), std::string::npos);
    EXPECT_NE(text.find("<data-length>4</data-length>"), std::string::npos);
    EXPECT_NE(text.find(ReferenceBase64(holder.Parts().begin()->second->data) + "</data>"),
              std::string::npos);
    // The write stores the base64 length back into the holder's part, which lets the parts compare
    // equal after reading.
    EXPECT_EQ(holder.Parts().begin()->second->dataLength, 4u);

    ASSERT_EQ(Read(path, ReadKind::kWhole), 0);
    // The read leaves readerName empty, and format 1 has no revisions or assemblies, so those are
    // removed from the expectation.
    FwUpdReaderRecord expected = reader;
    expected.readerName.clear();
    if (format == 1) {
        expected.hasReaderRevisions = expected.hasReaderAssemblies = false;
        expected.readerRevisions.clear();
        expected.readerAssemblies.clear();
    }
    EXPECT_TRUE(holder_.ReaderRecord() == expected);
    ExpectSameParts(holder_.Parts(), holder.Parts());
    EXPECT_TRUE(CheckFirmwareFileIndependently(path).documentChecksumMatches);
}

// The comment grows by one letter per pass, up to 139 letters, moving the root tag through more
// than one 128-byte block; at every offset the tag must end in the block it starts in, as an
// offset of 125 would put 3 of the 6 bytes of "<VORN>" into the next block.
TEST_P(WriteFile, TheRootNeverStraddlesA128ByteBlockWhateverTheComment) {
    const int format = GetParam();
    const std::string rootTag = format == 1 ? "<VORN>" : "<ORVI>";
    QSDM_FwUpdBase holder;
    // Revisions and assemblies are filled because the format-2 writer refuses a holder without
    // them.
    holder.ReaderRecord().hasReaderRevisions = holder.ReaderRecord().hasReaderAssemblies = true;
    holder.ReaderRecord().readerRevisions = holder.ReaderRecord().readerAssemblies = {0};
    std::unique_ptr<QSDM_XmlParser_FirmwareUpdateFileCommon> writer;
    if (format == 1) {
        writer = std::make_unique<QSDM_XmlParser_ReaderFirmwareUpdateFile>(holder);
    } else {
        writer = std::make_unique<QSDM_XmlParser_ReaderFirmwareUpdateFileV2>(holder);
    }
    for (std::size_t length = 0; length < 140; ++length) {
        const std::u16string words(length, u'c');
        writer->SetFileComment(length == 0 ? u"" : u"<!-- " + words + u" -->\n");
        const std::string path = (folder_ / "comment.vorn.fw.xml").string();
        ASSERT_EQ(writer->WriteDocument(path, "", "", Key()), 0);
        const std::string text = ReadFileText(path);
        const std::size_t offset = text.find(rootTag);
        ASSERT_NE(offset, std::string::npos);
        EXPECT_LE(offset % 128 + rootTag.size(), 128u) << "comment of " << length;
        // Whatever the position of the root, the file must still read both ways.
        ASSERT_EQ(Read(path, ReadKind::kWhole), 0) << "comment of " << length;
        ASSERT_EQ(Read(path, ReadKind::kHeaderOnly), 0) << "comment of " << length;
    }
}

TEST_P(WriteFile, WrittenFileStartsWithDeclarationAndCommentLinesInCrLf) {
    const int format = GetParam();
    ASSERT_EQ(ReadText(GenerateFirmwareFile(TypicalFile(format)), ReadKind::kWhole), 0);
    const std::string path = (folder_ / "out.vorn.fw.xml").string();
    ASSERT_EQ(Parser().WriteDocument(path, "", "", Key()), 0);
    const std::string text = ReadFileText(path);
    // The declaration is followed by two empty CR LF lines and then the file comment.
    EXPECT_TRUE(text.starts_with(
        "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\r\n\r\n\r\n<!-- "));
    EXPECT_EQ(text.find("\n\n"), std::string::npos);  // every line feed is CR LF
    // Format 1 writes document version 1.3; format 2 writes minimum tool version 8.2 here.
    EXPECT_NE(text.find(format == 1 ? "<document-version>1.3<" : "<min-tool-version>8.2<"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(BothFormats, WriteFile, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Version" + std::to_string(info.param);
                         });

class WriteRules : public FirmwareFileTest {
protected:
    // A version-1 holder with one RF-controller part.
    void FillMinimal(QSDM_FwUpdBase& holder) {
        holder.ReaderRecord().readerType = 83;
        auto part = std::make_unique<FwUpdControllerPart>();
        part->data = PatternBytes(10, 1);
        holder.Parts().emplace(2, std::move(part));
        holder.UpdateList() = {2};
    }
    // An empty root keeps the format's own root name; Write always uses the format-1 writer.
    int Write(QSDM_FwUpdBase& holder, const std::string& root = "") {
        QSDM_XmlParser_ReaderFirmwareUpdateFile writer(holder);
        return writer.WriteDocument(Path(), "", root, Key());
    }
    // Every test writes to this one path in its folder.
    std::string Path() const { return (folder_ / "rules.vorn.fw.xml").string(); }
};

// Two type-2 parts are written in the order they were added: 10 bytes give 16 base64 characters
// and 20 bytes give 28, so the 16 must come first.
TEST_F(WriteRules, SeveralPartsOfATypeFollowTheUpdateList) {
    QSDM_FwUpdBase holder;
    FillMinimal(holder);
    auto second = std::make_unique<FwUpdControllerPart>();
    second->data = PatternBytes(20, 2);
    ASSERT_EQ(second->SetFirmwareVersion("2.0.0"), 0);
    holder.Parts().emplace(2, std::move(second));
    holder.UpdateList() = {2, 2};
    ASSERT_EQ(Write(holder), 0);
    const std::string text = ReadFileText(Path());
    EXPECT_LT(text.find("<data-length>16<"), text.find("<data-length>28<"));

    // An update list naming type 2 three times with only two such parts is refused.
    holder.UpdateList() = {2, 2, 2};
    EXPECT_EQ(Write(holder), kXmlErrMemoryBankType);

    // Two type-5 parts with type 5 listed only once are refused with the same code.
    QSDM_FwUpdBase keyboards;
    keyboards.Parts().emplace(5, std::make_unique<FwUpdControllerPart>());
    keyboards.Parts().emplace(5, std::make_unique<FwUpdControllerPart>());
    keyboards.UpdateList() = {5};
    EXPECT_EQ(Write(keyboards), kXmlErrMemoryBankType);
}

// Codes 6, 0 and 9 have no element text, so the write refuses them before the file is created.
TEST_F(WriteRules, RequiredVersionOfACodeWithoutTextIsRefusedBeforeAnyFileIsMade) {
    for (const std::uint32_t code : {6u, 0u, 9u}) {
        QSDM_FwUpdBase holder;
        FillMinimal(holder);
        holder.ReaderRecord().minFirmwareVersions = {{2, 0x010000}, {code, 0x010000}};
        EXPECT_EQ(Write(holder), kXmlErrControllerType) << code;
        EXPECT_FALSE(std::filesystem::exists(Path()));
    }
}

// The format-2 writer refuses with FwUpdErrFirmwareRequirement until both reader revisions and
// reader assemblies are set, and makes no file when it refuses.
TEST_F(WriteRules, Version2NeedsReaderRevisionsAndAssemblies) {
    QSDM_FwUpdBase holder;
    FillMinimal(holder);
    QSDM_XmlParser_ReaderFirmwareUpdateFileV2 writer(holder);
    EXPECT_EQ(writer.WriteDocument(Path(), "", "", Key()), FwUpdErrFirmwareRequirement);
    EXPECT_FALSE(std::filesystem::exists(Path()));
    holder.ReaderRecord().hasReaderRevisions = true;
    holder.ReaderRecord().readerRevisions = {1};
    EXPECT_EQ(writer.WriteDocument(Path(), "", "", Key()), FwUpdErrFirmwareRequirement);
    holder.ReaderRecord().hasReaderAssemblies = true;
    holder.ReaderRecord().readerAssemblies = {0};
    EXPECT_EQ(writer.WriteDocument(Path(), "", "", Key()), 0);
}

// 0x0803 is written as 8.3, the high byte as major and the low byte as minor; both read kinds then
// refuse the file as needing a newer tool, while files carrying 8.2 read.
TEST_F(WriteRules, MinimumToolVersionIsWrittenAndAFileNeedingANewerToolIsRefused) {
    QSDM_FwUpdBase holder;
    FillMinimal(holder);
    holder.ReaderRecord().hasReaderRevisions = holder.ReaderRecord().hasReaderAssemblies = true;
    holder.ReaderRecord().readerRevisions = holder.ReaderRecord().readerAssemblies = {0};
    QSDM_XmlParser_ReaderFirmwareUpdateFileV2 writer(holder);
    writer.SetMinToolVersion(0x0803);
    ASSERT_EQ(writer.WriteDocument(Path(), "", "", Key()), 0);
    EXPECT_NE(ReadFileText(Path()).find("<min-tool-version>8.3<"), std::string::npos);
    EXPECT_EQ(Read(Path(), ReadKind::kWhole), FwUpdErrNewerToolRequired);
    EXPECT_EQ(Read(Path(), ReadKind::kHeaderOnly), FwUpdErrNewerToolRequired);
}

// A 63-character root name is written and read back when the reader is given the same name; 64
// characters are refused with kQsdmErrStringLength.
TEST_F(WriteRules, OwnRootNameIsWrittenAndReadBackByName) {
    QSDM_FwUpdBase holder;
    FillMinimal(holder);
    const std::string root(63, 'R');
    ASSERT_EQ(Write(holder, root), 0);
    QSDM_XmlParser_ReaderFirmwareUpdateFile reader(holder_);
    EXPECT_EQ(reader.ReadDocument(Path(), "", root, Key()), 0);
    EXPECT_EQ(Write(holder, root + "R"), kQsdmErrStringLength);
}

// An empty path fails its length check; a path in a folder that does not exist fails at opening,
// and that code is kept as the last error.
TEST_F(WriteRules, FilesThatCannotBeMadeAreReported) {
    QSDM_FwUpdBase holder;
    FillMinimal(holder);
    QSDM_XmlParser_ReaderFirmwareUpdateFile writer(holder);
    EXPECT_EQ(writer.WriteDocument("", "", "", Key()), kQsdmErrStringLength);
    EXPECT_EQ(writer.WriteDocument((folder_ / "no" / "such.xml").string(), "", "", Key()),
              kQsdmErrFileOpen);
    EXPECT_EQ(writer.GetLastError(), kQsdmErrFileOpen);
}

// The key enters the document checksum: a file written with OtherKey fails verification under
// Key() and passes, whole and header only, under OtherKey.
TEST_F(WriteRules, AFileVerifiesOnlyWithItsKey) {
    QSDM_FwUpdBase holder;
    FillMinimal(holder);
    QSDM_XmlParser_ReaderFirmwareUpdateFile writer(holder);
    ASSERT_EQ(writer.WriteDocument(Path(), "", "", "OtherKey"), 0);
    QSDM_XmlParser_ReaderFirmwareUpdateFile reader(holder_);
    EXPECT_EQ(reader.ReadDocument(Path(), "", "", Key()), kQsdmErrChecksum);
    EXPECT_EQ(reader.ReadDocument(Path(), "", "", "OtherKey"), 0);
    EXPECT_EQ(reader.ReadHeaderOnly(Path(), "", "", "OtherKey", false), 0);
}

}  // namespace
}  // namespace fwtest
