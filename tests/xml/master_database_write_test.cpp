// Writing the reader master database, reading it back, and what its checksum covers.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "datamodel/program_keys.h"
#include "tests/xml/master_database_test_support.h"
#include "xml/crc16.h"

namespace {

using master_db_test::kTestKey;
using master_db_test::SampleClasses;
using master_db_test::SampleReaders;
using master_db_test::WriteSample;
using xml_test::ReadBytes;
using xml_test::ScratchFolder;

// A written sample reads back into equal maps. The header carries the document type, version
// 0x0100, library version 0x050200 and, because the vendor argument was empty, the default vendor
// name.
TEST(MasterDatabaseWrite, WrittenDatabaseReadsBackWithTheSameKey) {
    ScratchFolder folder;
    const std::string file = WriteSample(folder);
    QSRD_XmlParser_ReaderMasterDatabase database;
    ASSERT_EQ(database.ReadDocument(file, "", "", kTestKey), 0);
    EXPECT_EQ(database.ReaderMap, SampleReaders());
    MasterDbMap classes = SampleClasses();
    EXPECT_EQ(database.ClassMap, classes);
    EXPECT_EQ(database.Header().DocumentType(), "Reader Master Database File");
    EXPECT_EQ(database.Header().documentVersion, 0x0100u);
    EXPECT_EQ(database.Header().libraryVersion, 0x050200u);
    EXPECT_EQ(database.Header().Vendor(), "ORVI RADIOTECH");

    // The same content under another root name, and without a key.
    QSRD_XmlParser_ReaderMasterDatabase writer;
    master_db_test::FillSample(writer);
    // Rewrites the same file under the root name "READERS" and with an empty key; the empty key is
    // accepted on both write and read.
    ASSERT_EQ(writer.WriteDocument(file, "", "READERS", ""), 0);
    // The root name given on reading must match the written one. With the default root name the
    // read fails with -201, and naming "READERS" succeeds.
    EXPECT_EQ(database.ReadDocument(file, "", "", ""), -201);
    ASSERT_EQ(database.ReadDocument(file, "", "READERS", ""), 0);
    EXPECT_EQ(database.ReaderMap, SampleReaders());
}

// With a vendor name, the writer puts that name in the header and leaves out class elements and
// the element holding family data. The test checks for the absence of both.
TEST(MasterDatabaseWrite, VendorFileHoldsNoClassesAndNoFamilies) {
    ScratchFolder folder;
    const std::string file = WriteSample(folder, "ACME RFID");
    const std::string text = ReadBytes(file);
    EXPECT_NE(text.find("<vendor>ACME RFID</vendor>"), std::string::npos);
    EXPECT_EQ(text.find("<class>"), std::string::npos);
    EXPECT_EQ(text.find("<orvi>"), std::string::npos);

    QSRD_XmlParser_ReaderMasterDatabase database;
    // A vendor file is refused (-209) when read without its vendor name. Given the same name, it
    // reads with an empty class map.
    EXPECT_EQ(database.ReadDocument(file, "", "", kTestKey), -209);
    ASSERT_EQ(database.ReadDocument(file, "ACME RFID", "", kTestKey), 0);
    EXPECT_TRUE(database.ClassMap.empty());
    MasterDbMap expected = SampleReaders();
    // Family, member and sub-member are not written for a vendor file, so they come back empty
    // while every other reader field survives.
    for (auto& [type, entry] : expected) {
        entry.family.clear();
        entry.member.clear();
        entry.subMember.clear();
    }
    EXPECT_EQ(database.ReaderMap, expected);
}

// Codes with no name are written as empty element text. Preferred interface 7 comes back as serial
// and status 9 as confidential, the values an empty text reads as.
TEST(MasterDatabaseWrite, CodesWithoutAnElementTextComeBackAsTheirDefault) {
    ScratchFolder folder;
    QSRD_XmlParser_ReaderMasterDatabase database;
    database.ReaderMap = SampleReaders();
    database.ReaderMap.at(84).preferredInterface = 7;
    database.ReaderMap.at(84).status = 9;
    const std::string file = folder.PathOf("codes.xml");
    ASSERT_EQ(database.WriteDocument(file, "", "", kTestKey), 0);
    ASSERT_EQ(database.ReadDocument(file, "", "", kTestKey), 0);
    EXPECT_EQ(database.ReaderMap.at(84).preferredInterface, kMasterDbPreferSerial);
    EXPECT_EQ(database.ReaderMap.at(84).status, kMasterDbConfidential);
}

// An empty database writes a readable file.
TEST(MasterDatabaseWrite, EmptyListsReadBack) {
    ScratchFolder folder;
    QSRD_XmlParser_ReaderMasterDatabase database;
    const std::string file = folder.PathOf("empty.xml");
    ASSERT_EQ(database.WriteDocument(file, "", "", kTestKey), 0);
    // Filled only after the write, so the following read has to clear both maps. This shows that
    // reading replaces the maps instead of merging into them.
    master_db_test::FillSample(database);
    EXPECT_EQ(database.ReadDocument(file, "", "", kTestKey), 0);
    EXPECT_TRUE(database.ReaderMap.empty());
    EXPECT_TRUE(database.ClassMap.empty());
}

// Pins the byte layout. It starts with the XML declaration and CRLF line ends. Two blank lines
// come before the comment block and before the root element, and the file header comes first
// inside the root.
TEST(MasterDatabaseWrite, FileLayout) {
    ScratchFolder folder;
    const std::string text = ReadBytes(WriteSample(folder));
    EXPECT_TRUE(text.starts_with(
        "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\r\n\r\n\r\n<!-- "));
    // The root element is "VORN" by default, and its first child is the file header, which opens
    // with the document type.
    EXPECT_NE(text.find(" -->\r\n\r\n\r\n<VORN>\r\n<file-header>\r\n<document-type>"),
              std::string::npos);
    EXPECT_NE(text.find("<sub-member>Gate &amp; Tunnel</sub-member>\r\n"), std::string::npos);
    EXPECT_NE(text.find("<controller type=\"RFC\">\r\n<memory-bank type=\"Undefined\">\r\n"
                        "<first-cfg-block>0</first-cfg-block>\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("<memory-bank type=\"HW-Settings\">\r\n<first-cfg-block>64"),
              std::string::npos);
    // Booleans are written as 0 and 1. The first child of comm-interfaces and of miscellaneous
    // stays on the opening tag's line, and reader 42 has no USB, hence 0.
    EXPECT_NE(text.find("<comm-interfaces><has-usb>0</has-usb>\r\n"), std::string::npos);
    // Preferred interface and status are written as names, not codes.
    EXPECT_NE(text.find("<pref-comm-interface>TCP</pref-comm-interface>"), std::string::npos);
    EXPECT_NE(text.find("<status>public (preliminary)</status>"), std::string::npos);
    EXPECT_NE(text.find("<miscellaneous><support-qsw>1</support-qsw>\r\n</miscellaneous>"),
              std::string::npos);
}

TEST(MasterDatabaseWrite, CommentBlockCarriesTheGivenLines) {
    ScratchFolder folder;
    QSRD_XmlParser_ReaderMasterDatabase database;
    database.SetFileComment(u"first line\nsecond -- line");
    const std::string file = folder.PathOf("comment.xml");
    ASSERT_EQ(database.WriteDocument(file, "", "", kTestKey), 0);
    const std::string text = ReadBytes(file);
    EXPECT_NE(text.find("?>\r\n\r\n\r\n<!-- Copyright"), std::string::npos);
    // "--" is not allowed inside an XML comment, so the writer turns it into "- -".
    EXPECT_NE(
        text.find(" -->\r\n<!-- first line -->\r\n<!-- second - - line -->\r\n\r\n\r\n<VORN>"),
        std::string::npos);
    EXPECT_EQ(text.find("Sampletown"), std::string::npos);
    // Reading the file back shows the escaped comment lines leave the document parseable.
    EXPECT_EQ(database.ReadDocument(file, "", "", kTestKey), 0) << "the comments stay well-formed";
}

// Writing refuses a controller type (4, giving -210) and a bank type (2, giving -211) that have no
// name. The same code becomes the last error and no file is created.
TEST(MasterDatabaseWrite, TypesWithoutANameAreRefusedAndNothingIsWritten) {
    ScratchFolder folder;
    struct Case {
        std::string_view what;
        std::function<void(MasterDbMap&)> spoil;
        int expected;
    };
    const Case cases[] = {
        {"controller type 4",
         [](MasterDbMap& readers) {
             // Adds controller 4 to reader 84 next to its existing RFC controller.
             readers.at(84).controllers.emplace(4, MasterDbController{4, {}});
         },
         -210},
        {"bank type 2",
         [](MasterDbMap& readers) {
             readers.at(42)
                 .controllers.at(kMasterDbControllerAcc)
                 .banks.emplace(2, MasterDbMemoryBank{2, 0, 1, 16});
         },
         -211},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what));
        QSRD_XmlParser_ReaderMasterDatabase database;
        master_db_test::FillSample(database);
        c.spoil(database.ReaderMap);
        const std::string file = folder.PathOf("refused.xml");
        // The expected code is also checked as the last error in the next line.
        EXPECT_EQ(database.WriteDocument(file, "", "", kTestKey), c.expected);
        EXPECT_EQ(database.GetLastError(), c.expected);
        // A refused write leaves no file behind, not even a partial one.
        EXPECT_FALSE(std::filesystem::exists(file));
        // The next write starts from an empty tree.
        database.ReaderMap = SampleReaders();
        // The same object writes and reads cleanly once the readers are reset, so nothing from the
        // failed attempt reaches this file.
        EXPECT_EQ(database.WriteDocument(file, "", "", kTestKey), 0);
        EXPECT_EQ(database.ReadDocument(file, "", "", kTestKey), 0);
        // Removed so the next case's existence check starts with no file.
        std::filesystem::remove(file);
    }

    QSRD_XmlParser_ReaderMasterDatabase database;
    XmlTreeItem parent;
    // The lower-level calls given these arguments return -121. ReaderMap[1] creates an entry for
    // key 1 through operator[].
    EXPECT_EQ(database.WriteControllers(MasterDbEntry{}, 3, &parent), -121);
    EXPECT_EQ(database.ReadControllers(database.ReaderMap[1], 0, &parent, 4), -121);
    // An empty path gives -107. A path inside a folder that does not exist gives -129.
    EXPECT_EQ(database.WriteDocument("", "", "", kTestKey), -107);
    EXPECT_EQ(database.WriteDocument(folder.PathOf("no/such/folder.xml"), "", "", kTestKey), -129);
}

// The checksum fed in the file format's order, independently of the implementation.
std::uint32_t ExpectedChecksum(const MasterDbEntry& reader, std::string_view key) {
    // The seed comes from program_keys. Next come the document type text and version 0x0100, then
    // per reader the name, short name and type number, and then family, member, sub-member and
    // manual.
    std::uint32_t crc = program_keys::MasterDatabaseCrcStart();
    crc = Crc16Update(crc, std::string_view("Reader Master Database File"));
    crc = Crc16UpdateU32(crc, 0x0100);
    for (const std::string* text : {&reader.name, &reader.shortName}) {
        crc = Crc16Update(crc, *text);
    }
    crc = Crc16UpdateU32(crc, reader.typeNumber);
    for (const std::string* text :
         {&reader.family, &reader.member, &reader.subMember, &reader.manual}) {
        crc = Crc16Update(crc, *text);
    }
    // The three interface flags are each fed as a 32-bit 0 or 1, followed by frame support.
    // Status, preferred interface, QSW and class number are never fed in.
    for (const bool flag : {reader.hasUsb, reader.hasTcp, reader.hasSerial}) {
        crc = Crc16UpdateU32(crc, flag ? 1 : 0);
    }
    crc = Crc16UpdateU32(crc, reader.frameSupport);
    // Each controller contributes its type and, for each of its banks, the bank type, first block,
    // last block and block size, in the maps' iteration order.
    for (const auto& [type, controller] : reader.controllers) {
        crc = Crc16UpdateU32(crc, type);
        for (const auto& [bankType, bank] : controller.banks) {
            for (const std::uint32_t number :
                 {bankType, bank.firstBlock, bank.lastBlock, bank.blockSize}) {
                crc = Crc16UpdateU32(crc, number);
            }
        }
    }
    // The key is fed last, after all the content.
    return Crc16Update(crc, key);
}

// The checksum stored in the header after writing one reader and no classes must match the
// independent computation above.
TEST(MasterDatabaseChecksum, WrittenChecksumFollowsTheFormat) {
    ScratchFolder folder;
    QSRD_XmlParser_ReaderMasterDatabase database;
    database.ReaderMap.emplace(42, SampleReaders().at(42));
    ASSERT_EQ(database.WriteDocument(folder.PathOf("one.xml"), "", "", kTestKey), 0);
    EXPECT_EQ(database.Header().checksum, ExpectedChecksum(database.ReaderMap.at(42), kTestKey));
    // A CRC-16 held in a 32-bit field must stay below 0x10000.
    EXPECT_LT(database.Header().checksum, 0x10000u);
}

// Each case changes one field of the sample and checks whether ComputeDocumentChecksum moves.
// Status, preferred interface, QSW, a reader's class number and the header comment are not
// covered, while names, numbers, flags, frame support and bank blocks are.
TEST(MasterDatabaseChecksum, CoversNamesAndNumbersOnly) {
    struct Case {
        std::string_view what;
        std::function<void(QSRD_XmlParser_ReaderMasterDatabase&)> change;
        bool covered;
        std::string_view vendor = "";
    };
    const Case cases[] = {
        {"status", [](auto& db) { db.ReaderMap.at(84).status = 2; }, false},
        {"preferred interface", [](auto& db) { db.ReaderMap.at(84).preferredInterface = 2; },
         false},
        {"support-qsw", [](auto& db) { db.ReaderMap.at(84).supportQsw = true; }, false},
        {"reader's class number", [](auto& db) { db.ReaderMap.at(84).classNumber = 9; }, false},
        {"header comment", [](auto& db) { db.Header().SetComment("changed"); }, false},
        {"name", [](auto& db) { db.ReaderMap.at(84).name = "RV KDR18.yy"; }, true},
        {"short name", [](auto& db) { db.ReaderMap.at(84).shortName = "K"; }, true},
        {"type number", [](auto& db) { db.ReaderMap.at(84).typeNumber = 85; }, true},
        {"family", [](auto& db) { db.ReaderMap.at(84).family = "LF"; }, true},
        {"sub-member", [](auto& db) { db.ReaderMap.at(84).subMember = "x"; }, true},
        {"manual", [](auto& db) { db.ReaderMap.at(84).manual = "M"; }, true},
        {"interface flag", [](auto& db) { db.ReaderMap.at(84).hasTcp = true; }, true},
        {"frame support", [](auto& db) { db.ReaderMap.at(84).frameSupport = 2; }, true},
        {"bank block",
         [](auto& db) { db.ReaderMap.at(84).controllers.at(2).banks.at(1).lastBlock = 62; }, true},
        {"class name", [](auto& db) { db.ClassMap.at(5).name = "Desk"; }, true},
        {"class interface flag", [](auto& db) { db.ClassMap.at(5).hasTcp = true; }, true},
        {"class name with a vendor", [](auto& db) { db.ClassMap.at(5).name = "Desk"; }, false,
         "ACME"},
        {"family with a vendor", [](auto& db) { db.ReaderMap.at(84).family = "LF"; }, false,
         "ACME"},
        {"name with a vendor", [](auto& db) { db.ReaderMap.at(84).name = "X"; }, true, "ACME"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what));
        QSRD_XmlParser_ReaderMasterDatabase database;
        master_db_test::FillSample(database);
        // `before` is taken on the unchanged sample with the same vendor that the second
        // computation uses.
        const std::uint32_t before = database.ComputeDocumentChecksum(c.vendor);
        c.change(database);
        // With a vendor, class fields and family are not written, so changing them leaves the
        // checksum alone. A reader's name is still covered.
        EXPECT_EQ(database.ComputeDocumentChecksum(c.vendor) != before, c.covered);
    }
}

}  // namespace
