// The reader profile file: the properties and firmware versions written and read back, the
// values that do not read as their kind, the check of the reader type, and the profile of
// a reader with 64-byte configuration blocks.

#include <gtest/gtest.h>

#include <string>

#include "tests/xml/file_test_reader.h"
#include "tests/xml/xml_test_support.h"
#include "xml/reader_profile_file.h"

namespace {

using xml_test::ReadBytes;
using xml_test::ScratchFolder;

ReaderProfileData FullProfile() {
    ReaderProfileData data;
    data.cfgReset = true;
    data.customerIdPresent = true;
    data.customerId = 0x00ABCDEF;
    data.readerFunctionsPresent = true;
    // All 32 bits set; the write test expects it back as "0xFFFFFFFF", while the transponder
    // driver 0x12 comes out padded to eight digits as "0x00000012".
    data.readerFunctions = 0xFFFFFFFF;
    data.transponderDriverPresent = true;
    data.transponderDriver = 0x12;
    data.frequencyPresent = true;
    // A negative frequency, expected in the text as "-5".
    data.frequency = -5;
    data.rfcFirmwarePresent = true;
    data.accFirmwarePresent = true;
    // Each version packs major << 16 | minor << 8 | patch, so 2,10,3 is written as "2.10.3". The
    // ACC patch of 255 is the largest a part may hold; the malformed-value test shows 256 refused.
    data.firmwareVersions = {{kProfileControllerRfc, 2u << 16 | 10u << 8 | 3u},
                             {kProfileControllerAcc, 1u << 16 | 0u << 8 | 255u}};
    return data;
}

void ExpectSameProfile(const ReaderProfileData& a, const ReaderProfileData& b) {
    EXPECT_EQ(a.cfgReset, b.cfgReset);
    EXPECT_EQ(a.customerIdPresent, b.customerIdPresent);
    EXPECT_EQ(a.customerId, b.customerId);
    EXPECT_EQ(a.readerFunctionsPresent, b.readerFunctionsPresent);
    EXPECT_EQ(a.readerFunctions, b.readerFunctions);
    EXPECT_EQ(a.transponderDriverPresent, b.transponderDriverPresent);
    EXPECT_EQ(a.transponderDriver, b.transponderDriver);
    EXPECT_EQ(a.frequencyPresent, b.frequencyPresent);
    EXPECT_EQ(a.frequency, b.frequency);
    EXPECT_EQ(a.rfcFirmwarePresent, b.rfcFirmwarePresent);
    EXPECT_EQ(a.accFirmwarePresent, b.accFirmwarePresent);
    EXPECT_EQ(a.firmwareVersions, b.firmwareVersions);
}

class ReaderProfileFileTest : public ::testing::Test {
protected:
    // Writes the profile of `reader` with `data`; the file's text.
    std::string Write(FileTestReader& reader, const ReaderProfileData& data) {
        QSDM_ReaderProfileFile file;
        file.GetProfileData() = data;
        EXPECT_EQ(file.WriteFile(&reader, path_.c_str()), 0);
        return ReadBytes(path_);
    }

    ScratchFolder folder_;
    // Is initialised after folder_ only because it is declared after it, so the two members must
    // keep this order.
    std::string path_ = folder_.PathOf("profile.xml");
};

TEST_F(ReaderProfileFileTest, PropertiesVersionsAndBlocksRoundTrip) {
    FileTestReader source(42);
    source.Fill(3, 1);
    source.Fill(30, 2);
    const std::string text = Write(source, FullProfile());
    for (const char* element :
         {"<document-type>Reader Profile File</document-type>",
          "<reader>\r\n<reader-name>Reader 42</reader-name>\r\n<reader-type>42</reader-type>\r\n"
          "<cfg-reset>1</cfg-reset>\r\n"
          "<firmware-version controller-type=\"RFC\">2.10.3</firmware-version>\r\n"
          "<firmware-version controller-type=\"ACC\">1.0.255</firmware-version>\r\n"
          "<customer-id>0x00ABCDEF</customer-id>\r\n"
          "<reader-functions>0xFFFFFFFF</reader-functions>\r\n"
          "<transponder-driver>0x00000012</transponder-driver>\r\n"
          "<frequency>-5</frequency>\r\n</reader>",
          "<data-array name=\"Reader EEPROM-Parameter\" blocks=\"256\" size=\"16\">\r\n<CFG0 "
          "mask=\""}) {
        EXPECT_NE(text.find(element), std::string::npos) << element;
    }
    // A profile written from data alone carries no comment element.
    EXPECT_EQ(text.find("<comment"), std::string::npos);

    FileTestReader target(42);
    QSDM_ReaderProfileFile file;
    ASSERT_EQ(file.ReadFile(&target, path_.c_str()), 0);
    ExpectSameProfile(file.GetProfileData(), FullProfile());
    EXPECT_EQ(file.GetDocumentType(), "Reader Profile File");
    EXPECT_EQ(target.Image(30), source.Image(30));
    // Block 3 reads back masked by block 30, byte by byte. For example, a source byte 0x01 under a
    // mask byte 0x02 gives 0x01 & 0x02 = 0x00. Block 30 itself reads back unchanged.
    for (std::size_t i = 0; i < 4096; ++i) {
        ASSERT_EQ(target.Image(3)[i], source.Image(3)[i] & source.Image(30)[i]) << "byte " << i;
    }
    // Properties that are absent stay absent.
    ReaderProfileData none;
    // The same file object still holds the full profile here. Reading the empty one must therefore
    // replace every field, clearing flags and zeroing values, rather than merge into what was
    // there.
    Write(source, none);
    ASSERT_EQ(file.ReadFile(&target, path_.c_str()), 0);
    ExpectSameProfile(file.GetProfileData(), none);
}

TEST_F(ReaderProfileFileTest, AValueThatDoesNotReadAsItsKindIsLeftOut) {
    FileTestReader reader(42);
    const std::string good = Write(reader, FullProfile());
    struct Case {
        const char* what;
        std::string from;
        std::string to;
        // Turns the full profile into what reading the edited text should give. A refused firmware
        // version clears its flag and drops its map entry; a refused number clears its flag and
        // leaves its value 0.
        std::function<void(ReaderProfileData&)> expect;  // applied to the full profile
    };
    auto noRfc = [](ReaderProfileData& d) {
        d.rfcFirmwarePresent = false;
        d.firmwareVersions.erase(kProfileControllerRfc);
    };
    // The character limit is 63: 59 zeros plus "2.1.3" make 64 characters and are refused, while
    // 57 zeros plus "2.10.3" make 63 and read as 2.10.3. Only the exact text "1" sets cfg-reset,
    // so "01" reads as false. "abcdef" without the prefix yields the same 0xABCDEF and changes
    // nothing.
    const Case cases[] = {
        {"version with two parts", ">2.10.3<", ">2.10<", noRfc},
        {"version part over 255", ">2.10.3<", ">2.256.3<", noRfc},
        {"version with four parts", ">2.10.3<", ">2.10.3.4<", noRfc},
        {"version not numbers", ">2.10.3<", ">a.b.c<", noRfc},
        {"version empty", ">2.10.3<", "><", noRfc},
        {"version of 64 characters", ">2.10.3<", ">" + std::string(59, '0') + "2.1.3<", noRfc},
        {"version of 63 characters", ">2.10.3<", ">" + std::string(57, '0') + "2.10.3<",
         [](ReaderProfileData&) {}},
        {"cfg-reset 01", ">1</cfg-reset>", ">01</cfg-reset>",
         [](ReaderProfileData& d) { d.cfgReset = false; }},
        {"cfg-reset 0", ">1</cfg-reset>", ">0</cfg-reset>",
         [](ReaderProfileData& d) { d.cfgReset = false; }},
        {"customer id not hex", ">0x00ABCDEF<", ">0xABCDEFG<",
         [](ReaderProfileData& d) {
             d.customerIdPresent = false;
             d.customerId = 0;
         }},
        {"customer id over 32 bits", ">0x00ABCDEF<", ">0x100000000<",
         [](ReaderProfileData& d) {
             d.customerIdPresent = false;
             d.customerId = 0;
         }},
        {"customer id without 0x", ">0x00ABCDEF<", ">abcdef<", [](ReaderProfileData&) {}},
        {"frequency not a number", ">-5<", ">-5kHz<",
         [](ReaderProfileData& d) {
             d.frequencyPresent = false;
             d.frequency = 0;
         }},
    };
    for (const Case& c : cases) {
        std::string text = good;
        // Each `from` must occur in the good text, since a failed find gives npos and replace then
        // throws. Only the first occurrence is replaced; ">2.10.3<" occurs only as the RFC
        // version.
        text.replace(text.find(c.from), c.from.size(), c.to);
        const std::string path = folder_.Write("edited.xml", text);
        QSDM_ReaderProfileFile file;
        // A malformed value never fails the read: it returns 0 and only that value is left out.
        ASSERT_EQ(file.ReadFile(&reader, path.c_str()), 0) << c.what;
        ReaderProfileData expected = FullProfile();
        c.expect(expected);
        // Placed after the ASSERT, which carries its own message, so the trace labels the field
        // comparisons.
        SCOPED_TRACE(c.what);
        ExpectSameProfile(file.GetProfileData(), expected);
    }
}

TEST_F(ReaderProfileFileTest, AProfileOfAnotherReaderTypeChangesNothing) {
    FileTestReader source(42);
    source.Fill(3, 1);
    source.Fill(30, 0xFF);
    const std::string good = Write(source, FullProfile());

    FileTestReader other(43);
    QSDM_ReaderProfileFile file;
    file.GetProfileData().customerIdPresent = true;
    file.GetProfileData().customerId = 77;
    // The refused read leaves the object's data (customer id 77) untouched and writes nothing into
    // the reader, whose block 3 stays all zero.
    EXPECT_EQ(file.ReadFile(&other, path_.c_str()), kQsdmErrWrongReaderType);
    EXPECT_EQ(file.GetLastError(), kQsdmErrWrongReaderType);
    EXPECT_EQ(file.GetProfileData().customerId, 77u);
    EXPECT_EQ(other.Image(3), MemoryImage(4096, 0));

    struct Case {
        const char* what;
        std::string to;
        int expected;
    };
    // A profile with no reader-type element at all is accepted by a reader of another type. An
    // empty element or one of 64 characters has no usable content. 61 zeros plus "43" (63
    // characters) reads as 43 and matches the other reader; text that is not a number reads as a
    // wrong type.
    const Case cases[] = {
        {"no reader type", "", 0},
        {"empty reader type", "<reader-type></reader-type>", kXmlErrNoElementContent},
        {"reader type of 64 characters",
         "<reader-type>" + std::string(62, '0') + "43</reader-type>", kXmlErrNoElementContent},
        {"reader type of 63 characters",
         "<reader-type>" + std::string(61, '0') + "43</reader-type>", 0},
        {"reader type not a number", "<reader-type>forty-three</reader-type>",
         kQsdmErrWrongReaderType},
    };
    for (const Case& c : cases) {
        std::string text = good;
        const std::string from = "<reader-type>42</reader-type>";
        text.replace(text.find(from), from.size(), c.to);
        const std::string path = folder_.Write("edited.xml", text);
        QSDM_ReaderProfileFile edited;
        EXPECT_EQ(edited.ReadFile(&other, path.c_str()), c.expected) << c.what;
    }
    // A profile of another kind of document.
    std::string text = good;
    // 19 is the length of "Reader Profile File", so the document type as a whole is swapped.
    text.replace(text.find("Reader Profile File"), 19, "Reader Configuration File");
    EXPECT_EQ(file.ReadFile(&other, folder_.Write("edited.xml", text).c_str()), kXmlErrFileType);
    text = good;
    // 8 is the length of "<reader>".
    text.replace(text.find("<reader>"), 8, "<readers>");
    // The engine finds "<readers" where it looks for the reader element.
    EXPECT_EQ(file.ReadFile(&other, folder_.Write("edited.xml", text).c_str()),
              kXmlErrNotWellFormed);
}

TEST_F(ReaderProfileFileTest, TheProfileOfAReaderWith64ByteBlocksReadsBack) {
    FileTestReader source(140, 64);
    source.Fill(3, 1);
    source.Fill(30, 0xF0);
    // Default data, so only the header and the configuration blocks are written.
    const std::string text = Write(source, ReaderProfileData());
    // A reader with 64-byte blocks is expected to write 64 blocks of 64 bytes rather than 256 of
    // 16.
    EXPECT_NE(text.find("blocks=\"64\" size=\"64\""), std::string::npos);

    FileTestReader target(140, 64);
    QSDM_ReaderProfileFile file;
    EXPECT_EQ(file.ReadFile(&target, path_.c_str()), 0);
    EXPECT_EQ(target.Image(30), source.Image(30));
    // A reader of 16-byte blocks still refuses it.
    FileTestReader other(140, 16);
    // Same reader type but 16-byte blocks: the block layout in the file does not fit, and the read
    // is refused.
    EXPECT_EQ(file.ReadFile(&other, path_.c_str()), kQsdmErrParameterOutOfRange);
}

}  // namespace
