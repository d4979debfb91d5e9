// The reader configuration file: the document written for each kind of port, the reader-info
// element per reader type, what reading takes back into the reader and what it refuses, and
// a write that fails leaving the old file whole.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/xml/file_test_reader.h"
#include "tests/xml/xml_test_support.h"
#include "xml/reader_config_file.h"

namespace {

using xml_test::ReadBytes;
using xml_test::ScratchFolder;

// The element names of `text` in document order, start tags only.
std::vector<std::string> ElementNames(const std::string& text) {
    // A name is a letter followed by letters, digits or hyphens. "</x>" and "<?xml" don't match
    // because '/' and '?' are not letters, so "<a><b-1/></a>" gives a, b-1.
    std::vector<std::string> names;
    static const std::regex kStartTag("<([a-zA-Z][a-zA-Z0-9-]*)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kStartTag);
         it != std::sregex_iterator(); ++it) {
        names.push_back((*it)[1]);
    }
    return names;
}

// The text between the start tag of `element` and its end tag.
std::string Section(const std::string& text, const std::string& element) {
    // Only the first start tag written exactly as "<element>" is found; a start tag carrying
    // attributes is not.
    const std::size_t start = text.find("<" + element + ">");
    const std::size_t end = text.find("</" + element + ">");
    if (start == std::string::npos || end == std::string::npos) {
        return {};
    }
    // The length takes in the end tag, since "</" and ">" add 3 to the name. For "<x>1</x>", start
    // 0 and end 4 give 4 + 1 + 3 - 0 = 8, the whole text.
    return text.substr(start, end + element.size() + 3 - start);
}

std::vector<std::string> HeaderElements(const std::string& text) {
    return ElementNames(Section(text, "file-header"));
}

class ReaderConfigFileTest : public ::testing::Test {
protected:
    // Every call writes reader.xml in the fixture's folder, so a later call replaces the file that
    // an earlier one returned.
    std::string Written(FileTestReader& reader) {
        QSDM_ReaderConfigFile file;
        const std::string path = folder_.PathOf("reader.xml");
        EXPECT_EQ(file.WriteFile(&reader, path.c_str()), 0);
        return ReadBytes(path);
    }

    ScratchFolder folder_;
};

TEST_F(ReaderConfigFileTest, AFreshModuleWritesTheHeaderAndBothImages) {
    FileTestReader reader(42);
    reader.portHandle = 7;  // a serial port that the serial library does not know
    // Frame support 2 appears in the header as "advanced".
    reader.frameSupport = 2;
    reader.SetBusAddress(3);
    const std::string text = Written(reader);

    // rfind from position 0 that returns 0 is a starts-with check; on failure the first 600 bytes
    // are printed.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\r\n"
                         "<VORN>\r\n<file-header>\r\n"
                         "<document-type>Reader Configuration File</document-type>\r\n"
                         "<document-version>1.0</document-version>\r\n"
                         "<reader-family>VRX</reader-family>\r\n"
                         "<reader-name>Reader 42</reader-name>\r\n"
                         "<reader-type>42</reader-type>\r\n"
                         "<bus-address>3</bus-address>\r\n"
                         "<protocol-frame-support>advanced</protocol-frame-support>\r\n"
                         "<program-name/>\r\n<program-version/>\r\n"
                         "<qsdm-version>05.02.00</qsdm-version>\r\n",
                         0),
              0u)
        << text.substr(0, 600);
    // The date and time are checked only for their shape, two digits per field.
    EXPECT_TRUE(std::regex_search(
        text,
        std::regex("<date>\\d\\d/\\d\\d/\\d\\d</date>\r\n<time>\\d\\d:\\d\\d:\\d\\d</time>")));
    // Without SetComment or SetReaderInfo, neither element is written.
    EXPECT_EQ(text.find("<comment"), std::string::npos);
    EXPECT_EQ(text.find("<reader-info"), std::string::npos);
    EXPECT_NE(text.find("<data-array name=\"Reader EEPROM-Parameter\" blocks=\"256\" size=\"16\">"),
              std::string::npos);
    EXPECT_NE(text.find("<data-array name=\"Reader RAM-Parameter\" blocks=\"256\" size=\"16\">"),
              std::string::npos);
    // Each block is a row of attributes b0 to b15 in two hex digits; CFG0's last byte is 03 here,
    // and CFG1 follows it.
    EXPECT_NE(text.find("<CFG0 b0=\"00\""), std::string::npos);
    EXPECT_NE(text.find("b15=\"03\"/>\r\n<CFG1 "), std::string::npos);
    EXPECT_TRUE(text.ends_with("</data-array>\r\n</VORN>\r\n"));
}

// Port handle 7 is serial, 0x10000007 USB, 0x20000007 TCP/IP and 0 no port. USB writes neither
// bus-address nor protocol-frame-support, TCP/IP writes communication-mode in place of
// bus-address, and no port comes out like serial.
TEST_F(ReaderConfigFileTest, AConnectionQueryThatFailsLeavesItsElementsOut) {
    struct Case {
        const char* what;
        int portHandle;
        std::vector<std::string> connection;  // the header's elements after reader-type
    };
    const Case cases[] = {
        {"serial", 7, {"bus-address", "protocol-frame-support"}},
        {"USB", 0x10000007, {}},
        {"TCP/IP", 0x20000007, {"communication-mode", "protocol-frame-support"}},
        {"no port", 0, {"bus-address", "protocol-frame-support"}},
    };
    for (const Case& c : cases) {
        FileTestReader reader(42);
        reader.portHandle = c.portHandle;
        std::vector<std::string> expected = {"file-header",   "document-type", "document-version",
                                             "reader-family", "reader-name",   "reader-type"};
        expected.insert(expected.end(), c.connection.begin(), c.connection.end());
        // These five close the header in every case.
        for (const char* name :
             {"program-name", "program-version", "qsdm-version", "date", "time"}) {
            expected.push_back(name);
        }
        EXPECT_EQ(HeaderElements(Written(reader)), expected) << c.what;
    }
}

TEST_F(ReaderConfigFileTest, ReadingTakesTheReaderAndItsImagesBack) {
    FileTestReader source(42);
    source.Fill(3, 1);
    source.Fill(4, 2);
    source.SetBusAddress(17);
    source.frameSupport = 2;
    QSDM_ReaderConfigFile writer;
    // The comment set on the writing file comes back through GetComment of the reading one.
    writer.SetComment("kept");
    const std::string path = folder_.PathOf("reader.xml");
    ASSERT_EQ(writer.WriteFile(&source, path.c_str()), 0);

    FileTestReader target(0);
    QSDM_ReaderConfigFile file;
    ASSERT_EQ(file.ReadFile(&target, path.c_str()), 0);
    // typeSet and frameSupportSet record what reading handed to the reader, so 42 and 2 can only
    // come from the file.
    EXPECT_EQ(target.typeSet, 42u);
    EXPECT_EQ(target.GetBusAddress(), 17);
    EXPECT_EQ(target.frameSupportSet, 2);
    EXPECT_EQ(file.GetComment(), "kept");
    EXPECT_EQ(file.GetDocumentType(), "Reader Configuration File");
    EXPECT_EQ(file.GetDocumentVersion(), "1.0");
    EXPECT_EQ(file.GetLastError(), 0);
    for (int memoryId : {3, 4}) {
        // Each image has 4096 bytes, 256 blocks of 16. Byte 15 of every block reads back as 3
        // instead of the source's byte, and every other byte reads back as written.
        for (std::size_t i = 0; i < 4096; ++i) {
            const unsigned char expected = i % 16 == 15 ? 3 : source.Image(memoryId)[i];
            ASSERT_EQ(target.Image(memoryId)[i], expected)
                << "memory " << memoryId << " byte " << i;
        }
    }
}

TEST_F(ReaderConfigFileTest, AReaderOfType140LeavesItsWorkingCopyAlone) {
    // A file that carries a working copy, as one for a reader type with RAM blocks does.
    FileTestReader source(140, 64);
    // The second constructor argument, 64, shows in the file as a RAM image of 64 blocks of 64
    // bytes.
    source.Fill(3, 1);
    source.Fill(4, 2);
    const std::string text = Written(source);
    EXPECT_NE(text.find("name=\"Reader RAM-Parameter\" blocks=\"64\" size=\"64\""),
              std::string::npos);

    FileTestReader target(140, 64);
    QSDM_ReaderConfigFile file;
    ASSERT_EQ(file.ReadFile(&target, folder_.PathOf("reader.xml").c_str()), 0);
    EXPECT_EQ(target.Image(3)[64], source.Image(3)[64]);
    // MemoryImage(4096, 0) is all zero bytes, so reading wrote nothing into memory 4.
    EXPECT_EQ(target.Image(4), MemoryImage(4096, 0));
}

TEST_F(ReaderConfigFileTest, DocumentsOfAnotherKindAreRefused) {
    FileTestReader source(42);
    const std::string good = Written(source);
    // Only the first occurrence of `from` is replaced.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct Case {
        const char* what;
        std::string text;
        int expected;
    };
    // The family must match exactly, so even a trailing blank is refused. Renamed header elements
    // count as missing, and stripping the declaration gives the not-an-XML-document code.
    const Case cases[] = {
        {"document type", replaced("Reader Configuration File", "Reader Profile File"),
         kXmlErrFileType},
        {"document version", replaced("<document-version>1.0", "<document-version>1.1"),
         kXmlErrDocumentVersion},
        {"family with a trailing blank", replaced(">VRX<", ">VRX <"), kXmlErrReaderFamily},
        {"another family", replaced(">VRX<", ">ABC<"), kXmlErrReaderFamily},
        {"no family", replaced("reader-family", "reader-kin"), kXmlErrElementMissing},
        {"no file header", replaced("<file-header>", "<file-heading>"), kXmlErrElementMissing},
        {"no root", replaced("<VORN>", "<VORM>"), kXmlErrNoRootElement},
        {"no declaration", good.substr(good.find("<VORN>")), kXmlErrNotXmlDocument},
    };
    for (const Case& c : cases) {
        const std::string path = folder_.Write("damaged.xml", c.text);
        FileTestReader target(42);
        // Image 3 is filled before reading and compared afterwards, showing that a refused file
        // leaves the reader's image untouched.
        target.Fill(3, 9);
        const MemoryImage before = target.Image(3);
        QSDM_ReaderConfigFile file;
        EXPECT_EQ(file.ReadFile(&target, path.c_str()), c.expected) << c.what;
        EXPECT_EQ(file.GetLastError(), c.expected) << c.what;
        EXPECT_EQ(target.Image(3), before) << c.what;
    }
    QSDM_ReaderConfigFile file;
    FileTestReader target;
    // An absent file gives the open error. A null reader or a null name gives the null-pointer
    // code for reading, and a null name gives it for writing too.
    EXPECT_EQ(file.ReadFile(&target, folder_.PathOf("absent.xml").c_str()), kQsdmErrFileOpen);
    EXPECT_EQ(file.ReadFile(nullptr, "x.xml"), kQsdmErrNullPointer);
    EXPECT_EQ(file.ReadFile(&target, nullptr), kQsdmErrNullPointer);
    EXPECT_EQ(file.WriteFile(&target, nullptr), kQsdmErrNullPointer);
}

TEST_F(ReaderConfigFileTest, ReaderTypeBusAddressAndFrameSupportAreTakenAsFarAsTheyRead) {
    FileTestReader source(42);
    source.SetBusAddress(5);
    const std::string good = Written(source);
    struct Case {
        const char* what;
        std::string from;
        std::string to;
        std::optional<std::uint32_t> typeSet;
        int busAddress;
        int frameSupport;
    };
    // A missing reader type sets 0, while a non-number or 4294967296 (one past the largest 32-bit
    // unsigned value) leaves the type unset. " 43 44" gives 43, the first number after the blank.
    // A bus address that is no number, or 300, leaves the 200 set beforehand. Only lowercase
    // "advanced" gives frame support 2, and ADVANCED gives 1 like standard.
    const Case cases[] = {
        {"as written", "", "", 42u, 5, 1},
        {"no reader type", "<reader-type>42</reader-type>", "", 0u, 5, 1},
        {"reader type is no number", ">42</reader-type>", ">4x2</reader-type>", std::nullopt, 5, 1},
        {"reader type out of range", ">42</reader-type>", ">4294967296</reader-type>", std::nullopt,
         5, 1},
        {"reader type with blanks", ">42</reader-type>", "> 43 44</reader-type>", 43u, 5, 1},
        {"bus address is no number", ">5</bus-address>", ">five</bus-address>", 42u, 200, 1},
        {"bus address out of range", ">5</bus-address>", ">300</bus-address>", 42u, 200, 1},
        {"frames in upper case", ">standard<", ">ADVANCED<", 42u, 5, 1},
        {"frames advanced", ">standard<", ">advanced<", 42u, 5, 2},
    };
    for (const Case& c : cases) {
        std::string text = good;
        if (!c.from.empty()) {
            text.replace(text.find(c.from), c.from.size(), c.to);
        }
        const std::string path = folder_.Write("edited.xml", text);
        FileTestReader target(42);
        target.SetBusAddress(200);
        QSDM_ReaderConfigFile file;
        // Each edited file still reads with 0; only the affected value is skipped.
        EXPECT_EQ(file.ReadFile(&target, path.c_str()), 0) << c.what;
        EXPECT_EQ(target.typeSet, c.typeSet) << c.what;
        EXPECT_EQ(target.GetBusAddress(), c.busAddress) << c.what;
        EXPECT_EQ(target.frameSupportSet, c.frameSupport) << c.what;
    }
}

// Page bytes 0, 1, 2, ... so that every value shows which bytes it was taken from.
ReaderInfoPageMap CountingPages(std::initializer_list<std::uint8_t> pages) {
    // Byte i of page p holds p + i, so byte 3 of page 0x80 holds 0x83 and every written value
    // names its page and offset. The largest, 0x80 + 29, does not wrap.
    ReaderInfoPageMap map;
    for (std::uint8_t page : pages) {
        std::array<std::uint8_t, 30> bytes{};
        for (int i = 0; i < 30; ++i) {
            bytes[i] = static_cast<std::uint8_t>(page + i);
        }
        map[page] = bytes;
    }
    return map;
}

// Each value stands on the line after its start tag. Dotted versions take consecutive bytes: RFC
// 0.1.2 is bytes 0 to 2 of page 0x00, and BOOT 5.6 is bytes 0 to 1 of page 0x05. Hex values take
// bytes high first: hw-info 0x1011 is bytes 0 to 1 of page 0x10. rx-buffer-size 1800 is 0x0708,
// bytes 7 to 8 of page 0x00. device-id 2155971203 is 0x80818283, bytes 0 to 3 of page 0x80,
// written in decimal.
TEST_F(ReaderConfigFileTest, TheReaderInfoElementCarriesWhatTheReaderTypeHas) {
    // Pages 0x00, 0x01, 0x03, 0x04, 0x05, 0x10 and 0x80 of CountingPages, piece by piece.
    const std::string rfc =
        "<controller type=\"RFC\">\r\n<firmware-version>\r\n0.1.2</firmware-version>\r\n"
        "<hardware-type>\r\n0x03</hardware-type>\r\n";
    const std::string driver = "<transponder-driver>\r\n0x0506</transponder-driver>\r\n";
    const std::string buffers =
        "<rx-buffer-size>\r\n1800</rx-buffer-size>\r\n<tx-buffer-size>\r\n2314</"
        "tx-buffer-size>\r\n</controller>\r\n";
    const std::string acc =
        "<controller type=\"ACC\">\r\n<firmware-version>\r\n1.2.3</firmware-version>\r\n"
        "</controller>\r\n";
    const std::string boot =
        "<controller type=\"BOOT\">\r\n<firmware-version>\r\n5.6</firmware-version>\r\n"
        "</controller>\r\n";
    const std::string hardware =
        "<additional-hardware-info>\r\n<hw-info>\r\n0x1011</hw-info>\r\n"
        "<ahw-info>\r\n0x1415</ahw-info>\r\n<dhw-info>\r\n0x1213</dhw-info>\r\n"
        "<frequency>\r\nFCC</frequency>\r\n</additional-hardware-info>\r\n";
    const std::string noHardware = "<additional-hardware-info>\r\n</additional-hardware-info>\r\n";
    const std::string device =
        "<device-info>\r\n<device-id>\r\n2155971203</device-id>\r\n"
        "<customer-id>\r\n0x84858687</customer-id>\r\n"
        "<firmware-version>\r\n0x8889</firmware-version>\r\n";
    const std::string deviceFunctions =
        "<transponder-driver>\r\n0x8A8B</transponder-driver>\r\n"
        "<reader-functions>\r\n0x8C8D</reader-functions>\r\n</device-info>\r\n";
    struct Case {
        std::uint32_t type;
        std::string expected;  // after the RF controller's hardware type
    };
    // Type 62 splits the drivers and functions into HF and UHF pairs and leaves
    // additional-firmware-info empty. Type 42 adds an FPGA controller and an eleven-byte
    // identifier. Type 82 adds an RFD controller. Types 80 and 82 write additional-hardware-info
    // empty.
    const Case cases[] = {
        {62,
         "<hf-transponder-driver>\r\n0x0506</hf-transponder-driver>\r\n"
         "<uhf-transponder-driver>\r\n0x0B0C</uhf-transponder-driver>\r\n" +
             buffers + acc + boot +
             "<additional-firmware-info>\r\n</additional-firmware-info>\r\n" + hardware + device +
             "<hf-transponder-driver>\r\n0x8A8B</hf-transponder-driver>\r\n"
             "<hf-reader-functions>\r\n0x8C8D</hf-reader-functions>\r\n"
             "<uhf-transponder-driver>\r\n0x8E8F</uhf-transponder-driver>\r\n"
             "<uhf-reader-functions>\r\n0x9091</uhf-reader-functions>\r\n</device-info>\r\n"},
        {42, driver + buffers + acc +
                 "<controller type=\"FPGA\">\r\n<firmware-version>\r\n3.4.5</firmware-version>"
                 "\r\n</controller>\r\n" +
                 boot +
                 "<additional-firmware-info>\r\n<identifier>\r\n0x05 0x06 0x07 0x08 0x09 0x0A "
                 "0x0B 0x0C 0x0D 0x0E 0x0F</identifier>\r\n</additional-firmware-info>\r\n" +
                 hardware + device + deviceFunctions},
        {82, driver + buffers + acc +
                 "<controller type=\"RFD\">\r\n<decoder-info>\r\n0x03 0x04 0x05 0x06 0x07"
                 "</decoder-info>\r\n<self-test>\r\n0x08</self-test>\r\n</controller>\r\n" +
                 boot +
                 "<additional-firmware-info>\r\n<template>\r\n0x04</template>\r\n"
                 "<function-list>\r\n0x05 0x06 0x07</function-list>\r\n"
                 "<identifier>\r\n0x0D 0x0E</identifier>\r\n</additional-firmware-info>\r\n" +
                 noHardware + device + deviceFunctions},
        {80, driver + buffers + acc + boot +
                 "<additional-firmware-info>\r\n<template>\r\n0x04</template>\r\n"
                 "<function-list>\r\n0x05</function-list>\r\n</additional-firmware-info>\r\n" +
                 noHardware + device + deviceFunctions},
    };
    for (const Case& c : cases) {
        FileTestReader reader(c.type);
        QSDM_ReaderConfigFile file;
        // The same seven pages serve every type; each type writes only the pieces it has.
        file.SetReaderInfo(CountingPages({0x00, 0x01, 0x03, 0x04, 0x05, 0x10, 0x80}));
        const std::string path = folder_.PathOf("info.xml");
        ASSERT_EQ(file.WriteFile(&reader, path.c_str()), 0);
        const std::string type = std::to_string(c.type);
        const std::string expected = "<reader-info>\r\n<reader-name>Reader " + type +
                                     "</reader-name>\r\n<reader-type>" + type +
                                     "</reader-type>\r\n" + rfc + c.expected + "</reader-info>";
        // The whole reader-info section is compared, from its start tag through its end tag.
        EXPECT_EQ(Section(ReadBytes(path), "reader-info"), expected) << "type " << c.type;
    }
}

TEST_F(ReaderConfigFileTest, TheFrequencyNamesTheBandOfItsLowBits) {
    // The low bits of byte 6 of page 0x10 choose the band: 1 gives EU, 2 FCC, 3 an empty element,
    // and 0 no element. CountingPages alone puts 0x16 there, whose low bits 2 give the FCC seen in
    // the previous test.
    for (const auto& [byte6, expected] :
         {std::pair<int, const char*>{0x01, "<frequency>\r\nEU</frequency>"},
          {0x02, "<frequency>\r\nFCC</frequency>"},
          {0x03, "<frequency/>"},
          {0x00, nullptr}}) {
        ReaderInfoPageMap pages = CountingPages({0x10});
        // Only byte 6 is overwritten, and the rest of the page keeps its counting values.
        pages[0x10][6] = static_cast<std::uint8_t>(byte6);
        FileTestReader reader(93);
        QSDM_ReaderConfigFile file;
        file.SetReaderInfo(pages);
        const std::string path = folder_.PathOf("info.xml");
        ASSERT_EQ(file.WriteFile(&reader, path.c_str()), 0);
        const std::string section = Section(ReadBytes(path), "additional-hardware-info");
        if (expected == nullptr) {
            EXPECT_EQ(section.find("frequency"), std::string::npos);
        } else {
            EXPECT_NE(section.find(expected), std::string::npos) << byte6;
        }
    }
}

TEST_F(ReaderConfigFileTest, AWriteThatCannotCompleteIsReportedAndKeepsTheOldFile) {
    const std::string path = folder_.Write("reader.xml", "the old contents");
    FileTestReader reader(42);

    // A file size limit far below the document makes the write itself fail.
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit original{};
    ::getrlimit(RLIMIT_FSIZE, &original);
    rlimit small = original;
    // 1000 bytes is below the document's size, so the write stops partway.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    QSDM_ReaderConfigFile file;
    const int result = file.WriteFile(&reader, path.c_str());
    ::setrlimit(RLIMIT_FSIZE, &original);
    EXPECT_EQ(result, kQsdmErrFileWrite);
    EXPECT_EQ(file.GetLastError(), kQsdmErrFileWrite);
    // Both the returned and the recorded code report the failure, and the old contents are still
    // there.
    EXPECT_EQ(ReadBytes(path), "the old contents");

    // An image the reader cannot store ends the write before the file is touched.
    reader.SetBlockCount(4, 0);
    EXPECT_EQ(file.WriteFile(&reader, path.c_str()), kQsdmErrParameterOutOfRange);
    EXPECT_EQ(ReadBytes(path), "the old contents");
    // A path into a missing folder still gives the range error, so the image check comes before
    // any file is opened.
    EXPECT_EQ(file.WriteFile(&reader, folder_.PathOf("no/such/folder.xml").c_str()),
              kQsdmErrParameterOutOfRange);
    reader.SetBlockCount(4, 256);
    // With a storable image the same path fails as a write error, not an open error.
    EXPECT_EQ(file.WriteFile(&reader, folder_.PathOf("no/such/folder.xml").c_str()),
              kQsdmErrFileWrite);

    // Nothing is left beside the file.
    std::vector<std::string> names;
    // The folder is listed after all of these failed writes.
    for (const auto& entry : std::filesystem::directory_iterator(folder_.PathOf(""))) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"reader.xml"});
    // A write that completes replaces the old contents.
    ASSERT_EQ(file.WriteFile(&reader, path.c_str()), 0);
    EXPECT_NE(ReadBytes(path).find("<VORN>"), std::string::npos);
}

}  // namespace
