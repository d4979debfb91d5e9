// The common file header in both versions: writing, reading back and the vendor rules.
#include <gtest/gtest.h>

#include <cctype>

#include "tests/xml/xml_test_support.h"

namespace {

using xml_test::FrameworkDocument;
using xml_test::ReadBytes;
using xml_test::ScratchFolder;

// Versions are kept as major in the high byte and minor in the low byte: 0x0103 is written as
// "1.3" and 0x0200 as "2.0".
constexpr std::uint32_t kVersion1 = 0x0103;
constexpr std::uint32_t kVersion2 = 0x0200;

// Writes a document that holds only a file header, from `header`, with `vendor`.
std::string WriteHeaderFile(const ScratchFolder& folder, std::uint32_t version,
                            const XmlFileHeader& header, std::string_view vendor) {
    // The writer takes every field from the header record that is assigned before the document is
    // opened; the vendor is passed separately to WriteFileHeader.
    FrameworkDocument document(version);
    document.Header() = header;
    document.SetMode(XmlDocumentMode::kWrite);
    const std::string file = folder.PathOf("header.xml");
    EXPECT_EQ(document.OpenDoc(file, "w"), 0);
    // Version 2 files get an ORVI root and version 1 files a VORN root; ReadHeaderFile picks the
    // same names from its `root` argument.
    auto root = document.BuildTag(version == kVersion2 ? u"ORVI" : u"VORN", true, false);
    // The raw pointer is taken before the move, because AddTagItem takes ownership and `root` is
    // empty afterwards.
    XmlTreeItem* rootItem = root.get();
    EXPECT_EQ(document.AddTagItem(nullptr, std::move(root)), 0);
    EXPECT_EQ(document.WriteFileHeader(rootItem, vendor), 0);
    EXPECT_EQ(document.WriteDoc(), 0);
    EXPECT_EQ(document.CloseDoc(), 0);
    return file;
}

// Reads the header of `file` into `document`; returns the result of ReadFileHeader.
int ReadHeaderFile(FrameworkDocument& document, const std::string& file, std::string_view root,
                   std::string_view vendor) {
    EXPECT_EQ(document.OpenDoc(file, "r"), 0);
    EXPECT_EQ(document.ReadDoc(root), 0);
    // An empty `root` reads a VORN root (version 1); any other value reads ORVI.
    auto rootItem = document.ReadTag(root.empty() ? u"VORN" : u"ORVI", 0, false);
    EXPECT_TRUE(rootItem);
    XmlTreeItem* parent = rootItem.get();
    // The tree takes ownership here, so `parent` stays valid only as long as `document` lives.
    document.AddTagItem(nullptr, std::move(rootItem));
    return document.ReadFileHeader(parent, vendor);
}

// Replaces the digits of the value after `tag` by "d" when the value has the form `shape`
// ("d" a digit, anything else itself).
bool MaskDigits(std::string& text, std::string_view tag, std::string_view shape) {
    const std::size_t at = text.find(tag);
    // The value must fit entirely inside `text`, so the indexing below never runs past the end;
    // only the first occurrence of `tag` is checked.
    if (at == std::string::npos || text.size() < at + tag.size() + shape.size()) {
        return false;
    }
    // Characters are overwritten as they are checked, so a mismatch partway leaves the earlier
    // ones already replaced. For example, "<time>12:34:56" with shape "dd:dd:dd" becomes
    // "<time>dd:dd:dd".
    for (std::size_t i = 0; i < shape.size(); ++i) {
        char& c = text[at + tag.size() + i];
        // The cast to unsigned char keeps std::isdigit defined for bytes above 0x7F.
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(c)) : c != shape[i]) {
            return false;
        }
        c = shape[i];
    }
    return true;
}

XmlFileHeader SampleHeader(std::uint32_t version) {
    XmlFileHeader header;
    header.SetDocumentType("Reader Firmware Update File");
    // The '&', '<' and '>' check escaping: the file must hold "&amp; &lt;checked&gt;", and reading
    // must give back the plain text.
    header.SetComment("50% done & <checked>");
    header.documentVersion = version;
    header.minToolVersion = 0x0802;
    header.checksum = 0xBEEF;
    return header;
}

TEST(FileHeader, VersionOneRoundTrip) {
    ScratchFolder folder;
    const std::string file = WriteHeaderFile(folder, kVersion1, SampleHeader(kVersion1), "");
    // Date and time come from the clock: check their form, then compare the rest exactly.
    std::string bytes = ReadBytes(file);
    // Both masks must succeed, or the exact comparison below would fail on the clock values.
    EXPECT_TRUE(MaskDigits(bytes, "<date>", "dddd-dd-dd"));
    EXPECT_TRUE(MaskDigits(bytes, "<time>", "dd:dd:dd"));
    // The comparison expects CRLF after every element. An empty vendor argument writes "ORVI
    // RADIOTECH", and the checksum appears in decimal, because 0xBEEF is 48879.
    EXPECT_NE(bytes.find("<file-header>\r\n"
                         "<document-type>Reader Firmware Update File</document-type>\r\n"
                         "<document-version>1.3</document-version>\r\n"
                         "<vendor>ORVI RADIOTECH</vendor>\r\n"
                         "<qsdm-version>05.02.00</qsdm-version>\r\n"
                         "<date>dddd-dd-dd</date>\r\n"
                         "<time>dd:dd:dd</time>\r\n"
                         "<comment>50% done &amp; &lt;checked&gt;</comment>\r\n"
                         "<checksum>48879</checksum>\r\n"
                         "</file-header>\r\n"),
              std::string::npos)
        << bytes;

    FrameworkDocument reader(kVersion1);
    ASSERT_EQ(ReadHeaderFile(reader, file, "", ""), 0);
    const XmlFileHeader& header = reader.Header();
    EXPECT_EQ(header.DocumentType(), "Reader Firmware Update File");
    EXPECT_EQ(header.documentVersion, kVersion1);
    EXPECT_EQ(header.Vendor(), "ORVI RADIOTECH");
    // SampleHeader never sets this field, so 0x050200 comes from the "05.02.00" that the writer
    // emits itself.
    EXPECT_EQ(header.coreLibraryVersion, 0x050200u);
    EXPECT_EQ(header.Comment(), "50% done & <checked>");
    EXPECT_EQ(header.checksum, 0xBEEFu);
    EXPECT_EQ(reader.GetLastError(), 0);
}

TEST(FileHeader, VersionTwoRoundTrip) {
    ScratchFolder folder;
    const std::string file = WriteHeaderFile(folder, kVersion2, SampleHeader(kVersion2), "");
    // Only version 2 emits min-tool-version ("8.2" from 0x0802) and splits the library version
    // into separate core and service elements.
    EXPECT_NE(ReadBytes(file).find("<document-version>2.0</document-version>\r\n"
                                   "<min-tool-version>8.2</min-tool-version>\r\n"
                                   "<vendor>ORVI RADIOTECH</vendor>\r\n"
                                   "<qsdm-core-version>05.02.00</qsdm-core-version>\r\n"
                                   "<qsdm-service-version>08.02.00</qsdm-service-version>\r\n"),
              std::string::npos);

    FrameworkDocument reader(kVersion2);
    ASSERT_EQ(ReadHeaderFile(reader, file, "ORVI", ""), 0);
    const XmlFileHeader& header = reader.Header();
    EXPECT_EQ(header.documentVersion, kVersion2);
    EXPECT_EQ(header.minToolVersion, 0x0802u);
    EXPECT_EQ(header.coreLibraryVersion, 0x050200u);
    EXPECT_EQ(header.serviceLibraryVersion, 0x080200u);
    EXPECT_EQ(header.checksum, 0xBEEFu);
}

TEST(FileHeader, VendorRules) {
    ScratchFolder folder;
    const std::string standard = WriteHeaderFile(folder, kVersion1, SampleHeader(kVersion1), "");
    struct Case {
        std::string_view expected;
        int result;
    };
    // An empty expected vendor accepts the default one. The match is exact and case-sensitive, so
    // "orvi radiotech" fails like any other name.
    const Case cases[] = {{"", 0}, {"ORVI RADIOTECH", 0}, {"orvi radiotech", -209}, {"ACME", -209}};
    for (const Case& c : cases) {
        FrameworkDocument reader(kVersion1);
        EXPECT_EQ(ReadHeaderFile(reader, standard, "", c.expected), c.result) << c.expected;
        EXPECT_EQ(reader.GetLastError(), c.result);
        if (c.result != 0) {
            // Fields before the vendor stay, the vendor is not taken.
            EXPECT_EQ(reader.Header().documentVersion, kVersion1);
            // A vendor mismatch leaves Vendor() empty, but the document version read before it is
            // kept.
            EXPECT_EQ(reader.Header().Vendor(), "");
        }
    }

    const std::string own = WriteHeaderFile(folder, kVersion1, SampleHeader(kVersion1), "ACME");
    FrameworkDocument reader(kVersion1);
    EXPECT_EQ(ReadHeaderFile(reader, own, "", "ACME"), 0);
    EXPECT_EQ(reader.Header().Vendor(), "ACME");
    FrameworkDocument defaultReader(kVersion1);
    // An empty expected vendor accepts only the default name, so a file written for "ACME" is
    // rejected.
    EXPECT_EQ(ReadHeaderFile(defaultReader, own, "", ""), -209);
    FrameworkDocument longVendor(kVersion1);
    // An expected vendor of 64 characters fails with -107, the same code SetVendor gives for that
    // length in RecordTextsAreBounded.
    EXPECT_EQ(ReadHeaderFile(longVendor, own, "", std::string(64, 'v')), -107);
}

// Header documents written by hand, to put elements where the writer never does.
int ReadHeaderText(FrameworkDocument& document, std::u16string_view elements) {
    // The elements are wrapped in a VORN root and read back with an empty expected vendor.
    document.ReadDocFromString(u"<?xml?>\n<VORN>\n<file-header>\n" + std::u16string(elements) +
                               u"</file-header>\n</VORN>\n");
    auto root = document.ReadTag(u"VORN", 0, false);
    EXPECT_TRUE(root);
    return document.ReadFileHeader(root.get(), "");
}

TEST(FileHeader, ElementsAndValuesAsTheyStand) {
    const std::u16string type = u"<document-type>T</document-type>\n";
    const std::u16string vendor = u"<vendor>ORVI RADIOTECH</vendor>\n";
    const std::u16string rest =
        u"<qsdm-version>05.02.00</qsdm-version>\n<comment>c</comment>\n<checksum>7</checksum>\n";
    {
        FrameworkDocument document(kVersion1);
        // The test expects "1.259" to read back as 0x0103, the same value as "1.3".
        EXPECT_EQ(ReadHeaderText(document, type + u"<document-version>1.259</document-version>\n" +
                                               vendor + rest),
                  0);
        EXPECT_EQ(document.Header().documentVersion, 0x0103u);
        EXPECT_EQ(document.Header().checksum, 7u);
    }
    {
        // The comment is looked for only behind the vendor.
        FrameworkDocument document(kVersion1);
        // A comment placed before the vendor is not found, so the header is rejected with -203
        // even though a comment element is present.
        EXPECT_EQ(ReadHeaderText(document, type +
                                               u"<document-version>1.3</document-version>\n"
                                               u"<comment>early</comment>\n" +
                                               vendor +
                                               u"<qsdm-version>05.02.00</qsdm-version>\n"
                                               u"<checksum>7</checksum>\n"),
                  -203);
    }
    {
        // A version-1 header read as version 2 misses min-tool-version.
        FrameworkDocument document(kVersion2);
        document.ReadDocFromString(u"<?xml?>\n<VORN>\n<file-header>\n" + type +
                                   u"<document-version>2.0</document-version>\n" + vendor + rest +
                                   u"</file-header>\n</VORN>\n");
        auto root = document.ReadTag(u"VORN", 0, false);
        ASSERT_TRUE(root);
        // The read fails, but documentVersion already holds the 0x0200 that was read before the
        // missing element.
        EXPECT_EQ(document.ReadFileHeader(root.get(), ""), -203);
        EXPECT_EQ(document.Header().documentVersion, 0x0200u);
    }
    {
        // An empty comment and a type too long for the record leave those fields empty.
        FrameworkDocument document(kVersion1);
        // The document type has 64 characters, one more than the record holds, yet the read still
        // returns 0.
        EXPECT_EQ(ReadHeaderText(document, u"<document-type>" + std::u16string(64, u't') +
                                               u"</document-type>\n"
                                               u"<document-version>1.3</document-version>\n" +
                                               vendor +
                                               u"<qsdm-version>05.02.00</qsdm-version>\n"
                                               u"<comment/>\n<checksum>1</checksum>\n"),
                  0);
        EXPECT_EQ(document.Header().DocumentType(), "");
        EXPECT_EQ(document.Header().Comment(), "");
    }
}

TEST(FileHeader, UnknownDocumentVersionAndMissingParent) {
    // 0x0104 is neither of the two handled versions, so both directions return -207.
    FrameworkDocument document(0x0104);
    document.SetLastError(5);
    XmlTreeItem parent;
    EXPECT_EQ(document.ReadFileHeader(&parent, ""), -207);
    // The read fails without touching the stored error, while the write below records its -207.
    EXPECT_EQ(document.GetLastError(), 5) << "reading records nothing for a version it lacks";
    EXPECT_EQ(document.WriteFileHeader(&parent, ""), -207);
    EXPECT_EQ(document.GetLastError(), -207);

    FrameworkDocument versionOne(kVersion1);
    // A null parent gives -121 for both reading and writing.
    EXPECT_EQ(versionOne.ReadFileHeader(nullptr, ""), -121);
    EXPECT_EQ(versionOne.WriteFileHeader(nullptr, ""), -121);
}

TEST(FileHeader, RecordTextsAreBounded) {
    XmlFileHeader header;
    EXPECT_EQ(header.SetDocumentType(std::string(63, 'a')), 0);
    // 63 characters is the longest document type accepted, and a rejected set keeps the previous
    // value.
    EXPECT_EQ(header.SetDocumentType(std::string(64, 'b')), -107);
    EXPECT_EQ(header.DocumentType(), std::string(63, 'a'));
    EXPECT_EQ(header.SetVendor(std::string(64, 'v')), -107);
    EXPECT_EQ(header.SetComment(std::string(511, 'c')), 0);
    // The comment allows up to 511 characters.
    EXPECT_EQ(header.SetComment(std::string(512, 'c')), -107);
    header.checksum = 9;
    // Clear resets both the numeric fields and the texts.
    header.Clear();
    EXPECT_EQ(header.checksum, 0u);
    EXPECT_EQ(header.Comment(), "");
}

}  // namespace
