// Damaged firmware files: each case spoils one thing in a valid file of the independent
// generator and names the result of a whole read and of a header-only read. A failed read
// leaves the holder without parts.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "datamodel/error_codes.h"
#include "tests/xml/firmware_file_fixture.h"
#include "xml/fw_update_error_codes.h"

namespace fwtest {
namespace {

// The name becomes the test name, so it must be unique and made of identifier characters; the text
// is built when the case runs.
struct DamageCase {
    const char* name;
    int format;
    std::function<std::string()> text;
    // None: any error.
    std::optional<int> whole;
    std::optional<int> headerOnly;
};

// Changes made to the description before generation also reach DocumentChecksum, so the header
// checksum still matches and only the targeted check fails, unless the change is to the checksum
// itself.
std::string Typical(int format, const std::function<void(GenFile&)>& change = {}) {
    GenFile file = TypicalFile(format);
    if (change) {
        change(file);
    }
    return GenerateFirmwareFile(file);
}

// Edits after generation, so the checksum still reflects the unedited description; an edit to a
// covered field spoils the checksum as well.
std::string TypicalEdited(int format, const std::string& from, const std::string& to) {
    return ReplaceOnce(Typical(format), from, to);
}

// Rebuilds the RF controller's data element exactly as written with the default unwrapped base64.
std::string RfcDataElement() {
    return "<data>" + ReferenceBase64(TypicalFile(1).controllers[0].data) + "</data>";
}

// Includes the line end so that removing it drops the whole line; it matches the RF part's
// checksum, not the ACC part's default 0.
std::string RfcChecksumElement() {
    const GenFile file = TypicalFile(1);
    return "<checksum>" +
           std::to_string(ReferenceCrc16(0xFFFF, file.controllers[0].data.data(),
                                         file.controllers[0].data.size())) +
           "</checksum>\r\n";
}

// The table is built once and shared by every instantiated case.
const std::vector<DamageCase>& Cases() {
    static const std::vector<DamageCase> cases = {
        {"WrongChecksumV1", 1,
         [] { return Typical(1, [](GenFile& f) { f.checksum = DocumentChecksum(f) ^ 0x10; }); },
         kQsdmErrChecksum, kQsdmErrChecksum},
        {"WrongChecksumV2", 2,
         [] { return Typical(2, [](GenFile& f) { f.checksum = DocumentChecksum(f) + 0x10000; }); },
         kQsdmErrChecksum, kQsdmErrChecksum},
        {"OtherVendorV1", 1, [] { return Typical(1, [](GenFile& f) { f.vendor = "OTHER"; }); },
         kXmlErrFileType, kXmlErrFileType},
        {"OtherVendorV2", 2, [] { return Typical(2, [](GenFile& f) { f.vendor = "ORVI"; }); },
         kXmlErrFileType, kXmlErrFileType},
        {"OtherDocumentType", 1,
         [] { return Typical(1, [](GenFile& f) { f.documentType = "Reader Profile File"; }); },
         kXmlErrFileType, kXmlErrFileType},
        {"DocumentVersion11", 1,
         [] { return Typical(1, [](GenFile& f) { f.documentVersion = "1.1"; }); },
         kXmlErrDocumentVersion, kXmlErrDocumentVersion},
        {"DocumentVersion14Accepted", 1,
         [] { return Typical(1, [](GenFile& f) { f.documentVersion = "1.4"; }); }, 0, 0},
        {"DocumentVersion21", 2,
         [] { return Typical(2, [](GenFile& f) { f.documentVersion = "2.1"; }); },
         kXmlErrDocumentVersion, kXmlErrDocumentVersion},
        {"ToolVersion83", 2,
         [] { return Typical(2, [](GenFile& f) { f.minToolVersion = "8.3"; }); },
         FwUpdErrNewerToolRequired, FwUpdErrNewerToolRequired},
        {"ToolVersion90", 2,
         [] { return Typical(2, [](GenFile& f) { f.minToolVersion = "9.0"; }); },
         FwUpdErrNewerToolRequired, FwUpdErrNewerToolRequired},
        {"ToolVersion71Accepted", 2,
         [] { return Typical(2, [](GenFile& f) { f.minToolVersion = "7.1"; }); }, 0, 0},
        {"NoMinToolVersion", 2,
         [] { return TypicalEdited(2, "<min-tool-version>8.2</min-tool-version>\r\n", ""); },
         kXmlErrElementMissing, kXmlErrElementMissing},
        {"NoReaderType", 1,
         [] { return TypicalEdited(1, "<reader-type>44</reader-type>\r\n", ""); },
         kXmlErrElementMissing, kXmlErrElementMissing},
        {"NoReaderRevision", 2,
         [] { return Typical(2, [](GenFile& f) { f.readerRevisions.clear(); }); },
         kXmlErrElementMissing, kXmlErrElementMissing},
        {"NoReaderAssembly", 2,
         [] { return Typical(2, [](GenFile& f) { f.readerAssemblies.clear(); }); },
         kXmlErrElementMissing, kXmlErrElementMissing},
        {"NoControllerChecksum", 1, [] { return TypicalEdited(1, RfcChecksumElement(), ""); },
         kXmlErrElementMissing, kXmlErrElementMissing},
        {"NoControllerSubType", 2,
         [] { return TypicalEdited(2, "<controller-sub-type>1</controller-sub-type>\r\n", ""); },
         kXmlErrElementMissing, kXmlErrElementMissing},
        {"NoPartitionWithDataLengthZero", 1,
         [] {
             // The RF part then has an empty data element, data-length 0 and no partition; both
             // reads must report a missing element.
             return Typical(1, [](GenFile& f) {
                 f.controllers[0].data.clear();
                 f.controllers[0].dataLength = 0;
             });
         },
         kXmlErrElementMissing, kXmlErrElementMissing},
        {"DuplicatePartitionNumber", 1,
         [] { return Typical(1, [](GenFile& f) { f.controllers[1].partitions[1].number = "2"; }); },
         FwUpdErrDuplicatePartition, FwUpdErrDuplicatePartition},
        {"PartitionAttributeNotNo", 2,
         [] { return TypicalEdited(2, "<partition no=\"1\">", "<partition nr=\"1\">"); },
         FwUpdErrMissingPartition, FwUpdErrMissingPartition},
        {"PartitionWithoutAttribute", 1,
         [] { return TypicalEdited(1, "<partition no=\"2\">", "<partition>"); }, kXmlErrNoAttribute,
         kXmlErrNoAttribute},
        {"RequiredVersionOfUnknownController", 1,
         [] { return Typical(1, [](GenFile& f) {
                  // "HBN" has no code in the generator's table, so the checksum uses code 0, and
                  // the reads must reject the attribute value.
                  f.requiredVersions = {{"HBN", "1.0.0"}};
              }); },
         kXmlErrNoAttribute, kXmlErrNoAttribute},
        {"RequiredVersionWithoutAttribute", 1,
         [] {
             // Takes the first firmware-version element carrying the RFC attribute, which is the
             // reader's required version, not the controller's own element.
             return TypicalEdited(1, "<firmware-version controller-type=\"RFC\">",
                                  "<firmware-version>");
         },
         kXmlErrNoAttribute, kXmlErrNoAttribute},
        {"RequiredVersionAttributeName", 2,
         [] { return TypicalEdited(2, "controller-type=\"ACC\"", "controller=\"ACC\""); },
         kXmlErrNoAttribute, kXmlErrNoAttribute},
        {"EmptyDataText", 1, [] { return TypicalEdited(1, RfcDataElement(), "<data></data>"); },
         kXmlErrNoElementContent, 0},
        {"NoDataElement", 1, [] { return TypicalEdited(1, RfcDataElement() + "\r\n", ""); },
         kXmlErrElementMissing, 0},
        {"RootRenamed", 1, [] { return TypicalEdited(1, "<VORN>", "<VORM>"); },
         kXmlErrNoRootElement, kXmlErrNoRootElement},
        {"NotXml", 1, [] { return std::string("firmware\r\n"); }, kXmlErrNotXmlDocument,
         kXmlErrNotXmlDocument},
        {"EmptyFile", 1, [] { return std::string(); }, kXmlErrNotXmlDocument, std::nullopt},
        {"TruncatedInTheMiddle", 2,
         [] {
             // Cutting at half the size ends the text mid-document; any negative result is
             // accepted.
             const std::string text = Typical(2);
             return text.substr(0, text.size() / 2);
         },
         std::nullopt, std::nullopt},
        {"TruncatedInsideLongData", 1,
         [] {
             // 90000 bytes make 120000 base64 characters, so cutting 100000 characters after the
             // first "<data>" ends inside the RF data; the header-only read must name
             // kXmlErrNotXmlDocument.
             const std::string text =
                 Typical(1, [](GenFile& f) { f.controllers[0].data = PatternBytes(90000, 5); });
             return text.substr(0, text.find("<data>") + 100000);
         },
         std::nullopt, kXmlErrNotXmlDocument},
        {"NulByteInCoveredText", 1,
         [] { return TypicalEdited(1, "first note", std::string("first\0note", 10)); },
         std::nullopt, std::nullopt},
        {"FirmwareVersionOf64Characters", 1,
         [] {
             // One character above the 63-character limit of the controller's version field; the
             // case with 63 below must pass.
             return Typical(1,
                            [](GenFile& f) { f.controllers[0].firmwareVersion.assign(64, '7'); });
         },
         kQsdmErrStringLength, kQsdmErrStringLength},
        {"FirmwareVersionOf63Characters", 1,
         [] {
             return Typical(1,
                            [](GenFile& f) { f.controllers[0].firmwareVersion.assign(63, '7'); });
         },
         0, 0},
        {"OptionalTextOf128Characters", 2,
         [] { return Typical(2, [](GenFile& f) { f.optionalItems[1].assign(128, 'x'); }); },
         kQsdmErrStringLength, kQsdmErrStringLength},
        {"OptionalTextOf127Characters", 2,
         [] { return Typical(2, [](GenFile& f) { f.optionalItems[1].assign(127, 'x'); }); }, 0, 0},
        {"ReaderNameOf128Characters", 1,
         [] { return Typical(1, [](GenFile& f) { f.readerName.assign(128, 'n'); }); },
         kQsdmErrStringLength, kQsdmErrStringLength},
        {"PartitionNumberOf128Characters", 1,
         [] {
             // 128 characters whose numeric value is still 2, so the generator's partition map and
             // checksum work and only the length limit is hit.
             return Typical(1, [](GenFile& f) {
                 f.controllers[1].partitions[0].number = std::string(127, '0') + "2";
             });
         },
         kQsdmErrStringLength, kQsdmErrStringLength},
    };
    return cases;
}

// Each parameter is one DamageCase from the table.
class DamagedFile : public FirmwareFileTest, public ::testing::WithParamInterface<DamageCase> {};

// Each case is read twice with the format's own parser and checksum verification on; a successful
// read is not checked for parts.
TEST_P(DamagedFile, EndsInItsErrorAndLeavesNoParts) {
    const DamageCase& damage = GetParam();
    const std::string text = damage.text();
    const std::pair<ReadKind, std::optional<int>> reads[] = {
        {ReadKind::kWhole, damage.whole}, {ReadKind::kHeaderOnly, damage.headerOnly}};
    for (const auto& [kind, expected] : reads) {
        SCOPED_TRACE(kind == ReadKind::kWhole ? "whole" : "header only");
        const int result = ReadAs(damage.format, text, kind);
        if (expected) {
            EXPECT_EQ(result, *expected);
        } else {
            EXPECT_LT(result, 0);
        }
        if (result != 0) {
            EXPECT_TRUE(holder_.Parts().empty());
            EXPECT_TRUE(holder_.UpdateList().empty());
        }
    }
}

// Uses the case name as the suffix of each test name.
INSTANTIATE_TEST_SUITE_P(Table, DamagedFile, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fwtest
