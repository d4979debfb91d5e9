// Reading the reader master database: faulty files and what the maps hold afterwards.
#include <gtest/gtest.h>

#include <functional>

#include "tests/xml/master_database_test_support.h"

namespace {

using master_db_test::kTestKey;
using master_db_test::ReaderBlock;
using master_db_test::Replace;
using master_db_test::ReplaceAfter;
using master_db_test::WriteSample;
using xml_test::ReadBytes;
using xml_test::ScratchFolder;

// One edit of the good sample and what a read of the edited file must leave behind: the return
// value, which must also be the last error, the sizes of both maps, and an optional extra check.
struct FaultCase {
    std::string_view what;
    std::function<std::string(const std::string&)> edit;
    int expected;
    std::size_t classes;  // entries left in ClassMap
    std::size_t readers;  // entries left in ReaderMap
    std::function<void(const QSRD_XmlParser_ReaderMasterDatabase&)> check = nullptr;
};

// Edit, EditAfter and Rename take the text last, so std::bind can fix the other arguments and
// leave _1 for the sample.
std::string Edit(std::string_view from, std::string_view to, const std::string& text) {
    return Replace(text, from, to);
}

std::string EditAfter(std::string_view anchor, std::string_view from, std::string_view to,
                      const std::string& text) {
    return ReplaceAfter(text, anchor, from, to);
}

// Renames the first element `name` behind `anchor`, start and end tag.
std::string Rename(std::string_view anchor, const std::string& name, const std::string& newName,
                   const std::string& text) {
    // An empty anchor is found at position 0, so the rename then applies from the start of the
    // file.
    const std::size_t from = text.find(anchor);
    const std::string before = text.substr(0, from);
    const std::string renamed = Replace(text.substr(from), "<" + name, "<" + newName);
    return before + Replace(renamed, "</" + name + ">", "</" + newName + ">");
}

constexpr std::string_view kReader84 = "<type-number>84</type-number>";
constexpr std::string_view kReader863 = "<type-number>863</type-number>";
constexpr std::string_view kClass5 = "<class-number>5</class-number>";

std::vector<FaultCase> FaultCases() {
    using std::placeholders::_1;
    // 64 characters, used where a field is expected to be too long and give -107.
    const std::string longText(64, 'x');
    return {
        // Header and document.
        {"checksum differs",
         [](const std::string& t) {
             // Adding 10 skips the ten characters of "<checksum>", so "1" is put in front of the
             // stored value and 1234 becomes 11234. The read completes, so both maps stay full
             // while the result is -146.
             const std::size_t at = t.find("<checksum>") + 10;
             return t.substr(0, at) + "1" + t.substr(at);
         },
         -146, 2, 3},
        {"vendor differs in case",
         std::bind(Edit, "<vendor>ORVI RADIOTECH", "<vendor>Orvi Radiotech", _1), -209, 0, 0},
        {"other document type",
         std::bind(Edit, "Reader Master Database File", "Reader Configuration File", _1), -209, 0,
         0},
        {"document type too long",
         std::bind(Edit, "Reader Master Database File", std::string(65, 'T'), _1), -107, 0, 0},
        {"document type beyond the header's reach",
         std::bind(Edit, "Reader Master Database File", std::string(513, 'T'), _1), -209, 0, 0},
        {"other document version",
         std::bind(Edit, "<document-version>1.0", "<document-version>7.3", _1), -146, 2, 3},
        {"other root",
         [](const std::string& t) {
             return Replace(Replace(t, "<VORN>", "<ROOT>"), "</VORN>", "</ROOT>");
         },
         -201, 0, 0},
        {"broken XML", [](const std::string& t) { return t.substr(0, t.size() / 2); }, -132, 0, 0},
        {"no file header", std::bind(Rename, "", "file-header", "file-heading", _1), -203, 0, 0},
        {"comment before vendor",
         [](const std::string& t) {
             // The existing empty comment is moved in front of vendor; the header's fixed element
             // order makes this -203.
             return Replace(Replace(t, "<comment/>\r\n", ""), "<vendor>", "<comment/>\r\n<vendor>");
         },
         -203, 0, 0},
        // Lists and entries.
        {"no reader-type-list", std::bind(Rename, "", "reader-type-list", "reader-list", _1), -203,
         2, 0},
        {"first reader without name", std::bind(Rename, "<reader>", "name", "nome", _1), -203, 2,
         0},
        {"third reader without name", std::bind(Rename, "<name>RV PYL", "name", "nome", _1), -203,
         2, 2},
        {"third reader without wrapper",
         [](const std::string& t) {
             // The block of reader 863 has its wrapper element renamed inside it only.
             const std::string block = ReaderBlock(t, kReader863);
             return Replace(t, block, Rename("", "orvi", "acme", block));
         },
         -203, 2, 2},
        {"second class number too long",
         std::bind(Edit, kClass5, "<class-number>1234</class-number>", _1), -107, 1, 0},
        {"reader name too long", std::bind(Edit, "<name>RV KDR18.xx", "<name>" + longText, _1),
         -107, 2, 1},
        {"reader without type number", std::bind(Edit, kReader84, "", _1), -203, 2, 1},
        {"reader without comm-interfaces",
         std::bind(Rename, kReader84, "comm-interfaces", "comm", _1), -203, 0, 0},
        {"class without controller",
         std::bind(EditAfter, kClass5, "<controller type=\"RFC\">\r\n</controller>\r\n", "", _1),
         -203, 0, 0},
        {"reader without controller",
         std::bind(EditAfter, kReader863, "<controller type=\"RFC\">\r\n</controller>\r\n", "", _1),
         -203, 0, 0},
        {"interface flag too long",
         std::bind(EditAfter, kReader84, "<has-usb>1", "<has-usb>10", _1), -107, 0, 0},
        {"status too long",
         std::bind(EditAfter, kReader84, "<status>confidential", "<status>" + longText, _1), -107,
         0, 0},
        {"support-qsw missing", std::bind(Rename, kReader84, "support-qsw", "support", _1), -203, 0,
         0},
        {"frame-support missing", std::bind(Rename, kReader84, "frame-support", "frames", _1), -203,
         0, 0},
        // Controllers and banks.
        {"unknown controller type",
         std::bind(EditAfter, kReader84, "type=\"RFC\"", "type=\"DSP\"", _1), -206, 0, 0},
        {"controller attribute not named type",
         std::bind(EditAfter, kReader84, "type=\"RFC\"", "kind=\"RFC\"", _1), -206, 0, 0},
        {"controller without attribute", std::bind(EditAfter, kReader84, " type=\"RFC\"", "", _1),
         -206, 0, 0},
        {"controller attribute too long",
         std::bind(EditAfter, kReader84, "type=\"RFC\"", "type=\"" + std::string(257, 'R') + "\"",
                   _1),
         -107, 0, 0},
        {"unknown bank type",
         std::bind(EditAfter, kReader84, "\"Main Configuration\"", "\"Flash\"", _1), -206, 0, 0},
        {"bank without first block",
         std::bind(Rename, kReader84, "first-cfg-block", "first-block", _1), -203, 0, 0},
        {"block size of three digits",
         std::bind(EditAfter, kReader84, "<cfg-blocksize>16", "<cfg-blocksize>100", _1), -107, 0,
         0},
        {"block size of two digits",
         std::bind(EditAfter, kReader84, "<cfg-blocksize>16", "<cfg-blocksize>99", _1), -146, 2, 3,
         [](const QSRD_XmlParser_ReaderMasterDatabase& db) {
             EXPECT_EQ(db.ReaderMap.at(84).controllers.at(2).banks.at(1).blockSize, 99u);
         }},
        // Texts that are read but not covered by the checksum.
        {"preferred interface in lower case",
         std::bind(EditAfter, kReader84, "<pref-comm-interface>USB", "<pref-comm-interface>usb",
                   _1),
         0, 2, 3,
         [](const QSRD_XmlParser_ReaderMasterDatabase& db) {
             EXPECT_EQ(db.ReaderMap.at(84).preferredInterface, 255u);
         }},
        {"unknown status",
         std::bind(EditAfter, kReader863, "<status>public (final)", "<status>final", _1), 0, 2, 3,
         [](const QSRD_XmlParser_ReaderMasterDatabase& db) {
             EXPECT_EQ(db.ReaderMap.at(863).status, 1u);
         }},
        {"(null) text",
         std::bind(EditAfter, kReader84, "<sub-member/>", "<sub-member>(null)</sub-member>", _1), 0,
         2, 3,
         [](const QSRD_XmlParser_ReaderMasterDatabase& db) {
             EXPECT_EQ(db.ReaderMap.at(84).subMember, "");
         }},
        {"class without comm-interfaces",
         [](const std::string& t) {
             // Removes class 5's comm-interfaces element; adding 20 skips "</comm-interfaces>" (18
             // characters) and its CRLF.
             const std::size_t start = t.find("<comm-interfaces>", t.find(kClass5));
             const std::size_t end = t.find("</comm-interfaces>\r\n", start) + 20;
             return t.substr(0, start) + t.substr(end);
         },
         -146, 2, 3,
         [](const QSRD_XmlParser_ReaderMasterDatabase& db) {
             // Without the element all interface flags stay false and the preferred interface
             // stays 0.
             const MasterDbEntry& desktop = db.ClassMap.at(5);
             EXPECT_FALSE(desktop.hasUsb || desktop.hasTcp || desktop.hasSerial);
             EXPECT_EQ(desktop.preferredInterface, 0u);
         }},
        {"no class-type-list",
         [](const std::string& t) {
             const std::size_t start = t.find("<class-type-list>");
             // Adding 20 again skips the closing tag plus its CRLF; the readers are still read,
             // and only the checksum fails.
             const std::size_t end = t.find("</class-type-list>\r\n") + 20;
             return t.substr(0, start) + t.substr(end);
         },
         -146, 0, 3},
        {"duplicate type number",
         [](const std::string& t) {
             // A renamed copy of reader 84 is inserted right behind it, giving the same type
             // number twice.
             const std::string block = ReaderBlock(t, kReader84);
             const std::string copy = Replace(block, "RV KDR18.xx", "RV KDR18 copy");
             return Replace(t, block, block + copy);
         },
         0, 2, 3,
         [](const QSRD_XmlParser_ReaderMasterDatabase& db) {
             EXPECT_EQ(db.ReaderMap.at(84).name, "RV KDR18.xx") << "the first entry stays";
         }},
    };
}

// Each case reads into a database filled with the sample, so the expected sizes count only what
// the failing read itself stored.
TEST(MasterDatabaseRead, FaultyFilesGiveTheirErrorAndLeaveWhatWasReadBefore) {
    ScratchFolder folder;
    const std::string good = ReadBytes(WriteSample(folder));
    for (const FaultCase& c : FaultCases()) {
        SCOPED_TRACE(std::string(c.what));
        const std::string file = folder.Write("case.xml", c.edit(good));
        QSRD_XmlParser_ReaderMasterDatabase database;
        master_db_test::FillSample(database);  // a read starts by emptying the maps
        // The empty vendor and root arguments read the sample as written.
        EXPECT_EQ(database.ReadDocument(file, "", "", kTestKey), c.expected);
        EXPECT_EQ(database.GetLastError(), c.expected);
        EXPECT_EQ(database.ClassMap.size(), c.classes);
        EXPECT_EQ(database.ReaderMap.size(), c.readers);
        if (c.check) {
            c.check(database);
        }
    }
}

// An empty name is rejected with -107 before the last error is touched; a missing file, a folder
// and an empty file all fail to load with -132.
TEST(MasterDatabaseRead, FilesThatCannotBeLoaded) {
    ScratchFolder folder;
    QSRD_XmlParser_ReaderMasterDatabase database;
    database.SetLastError(-1);
    EXPECT_EQ(database.ReadDocument("", "", "", kTestKey), -107);
    EXPECT_EQ(database.GetLastError(), -1) << "an empty file name leaves the last error";

    EXPECT_EQ(database.ReadDocument(folder.PathOf("missing.xml"), "", "", kTestKey), -132);
    EXPECT_EQ(database.ReadDocument(folder.PathOf(""), "", "", kTestKey), -132) << "a folder";
    EXPECT_EQ(database.ReadDocument(folder.Write("empty.xml", ""), "", "", kTestKey), -132);
    const std::string sample = WriteSample(folder);
    // A non-empty third argument that differs from the file's root gives -201 and is stored as the
    // last error.
    EXPECT_EQ(database.ReadDocument(sample, "", "OTHER", kTestKey), -201);
    EXPECT_EQ(database.ReadDocument(sample, "", std::string(64, 'R'), kTestKey), -201);
    EXPECT_EQ(database.GetLastError(), -201);
}

TEST(MasterDatabaseRead, ReadersAndClassesNeedTheRightKey) {
    ScratchFolder folder;
    const std::string file = WriteSample(folder);
    QSRD_XmlParser_ReaderMasterDatabase database;
    // A wrong or empty key still reads every entry, and only the checksum comparison fails.
    EXPECT_EQ(database.ReadDocument(file, "", "", "Tk3$pQ9Z"), -146);
    EXPECT_EQ(database.ReaderMap, master_db_test::SampleReaders())
        << "a checksum mismatch keeps everything that was read";
    EXPECT_EQ(database.ReadDocument(file, "", "", ""), -146);
    // A vendor text makes the read look for entries inside a vendor element, which the sample
    // lacks.
    EXPECT_EQ(database.ReadDocument(file, "ORVI RADIOTECH", "", kTestKey), -203)
        << "with a vendor text the entries are wrapped in `vendor`";
}

TEST(MasterDatabaseRead, ClearDatabaseEmptiesBothMaps) {
    QSRD_XmlParser_ReaderMasterDatabase database;
    master_db_test::FillSample(database);
    database.ClearDatabase();
    EXPECT_TRUE(database.ReaderMap.empty());
    EXPECT_TRUE(database.ClassMap.empty());
}

}  // namespace
