// The `file-header` of the master-database family: reading rules, writing, and the round trip.
#include <gtest/gtest.h>

#include "tests/xml/qsrd_test_support.h"
#include "tests/xml/xml_test_support.h"

namespace {

using xml_test::ReadBytes;
using xml_test::ScratchFolder;

using HeaderDocument = xml_test::FrameworkDatabase;

// The defaults make a header that the reader accepts with an empty expected vendor; each case
// changes one field.
struct HeaderTexts {
    std::string documentType = "Reader Master Database File";
    std::string documentVersion = "1.0";
    std::string vendor = "ORVI RADIOTECH";
    std::string comment = "a comment";
    bool commentBeforeVendor = false;
};

// The extra, date and time elements show that the reader passes over elements it does not keep,
// and commentBeforeVendor moves the comment ahead of the vendor to test element order. The
// declaration carries only a version, which ReadDoc("") accepts.
std::string HeaderFile(const HeaderTexts& h) {
    const std::string comment = "<comment>" + h.comment + "</comment>\r\n";
    return "<?xml version=\"1.0\"?>\r\n<VORN>\r\n<file-header>\r\n<document-type>" +
           h.documentType + "</document-type>\r\n<document-version>" + h.documentVersion +
           "</document-version>\r\n<extra>x</extra>\r\n" + (h.commentBeforeVendor ? comment : "") +
           "<vendor>" + h.vendor + "</vendor>\r\n<qsdm-version>05.02.00</qsdm-version>\r\n" +
           "<date>2024-05-06</date>\r\n<time>10:11:12</time>\r\n" +
           (h.commentBeforeVendor ? "" : comment) + "<checksum>4711</checksum>\r\n" +
           "</file-header>\r\n</VORN>\r\n";
}

// Reads the header of `text` with the expected `vendor`.
int ReadHeader(HeaderDocument& document, const ScratchFolder& folder, const std::string& text,
               std::string_view vendor) {
    // Every call rewrites header.xml in the same folder, so each case reads only its own text.
    const std::string file = folder.Write("header.xml", text);
    EXPECT_EQ(document.OpenDoc(file, "r"), 0);
    EXPECT_EQ(document.ReadDoc(""), 0);
    auto root = document.ReadTag(u"VORN", 0, false);
    EXPECT_TRUE(root);
    return document.ReadFileHeader(root.get(), vendor);
}

TEST(QsrdFileHeader, ReadsTheFieldsItKeeps) {
    ScratchFolder folder;
    HeaderDocument document;
    // An empty expected vendor accepts the default ORVI RADIOTECH.
    ASSERT_EQ(ReadHeader(document, folder, HeaderFile({}), ""), 0);
    const QsrdXmlFileHeader& header = document.Header();
    EXPECT_EQ(header.DocumentType(), "Reader Master Database File");
    // "1.0" becomes 0x0100 and "05.02.00" becomes 0x050200, each dotted number taking one byte,
    // the first one highest.
    EXPECT_EQ(header.documentVersion, 0x0100u);
    EXPECT_EQ(header.Vendor(), "ORVI RADIOTECH");
    EXPECT_EQ(header.libraryVersion, 0x050200u);
    EXPECT_EQ(header.Comment(), "a comment");
    EXPECT_EQ(header.checksum, 4711u);
    EXPECT_EQ(document.GetLastError(), 0);
}

TEST(QsrdFileHeader, RefusesWhatItCannotKeep) {
    struct Case {
        std::string_view what;
        HeaderTexts texts;
        std::string vendor;
        int expected;
        std::string documentType;
        std::string comment = "a comment";
    };
    HeaderTexts otherCase;
    otherCase.vendor = "Orvi Radiotech";
    HeaderTexts type64;
    type64.documentType = std::string(64, 'T');
    HeaderTexts type65;
    type65.documentType = std::string(65, 'T');
    HeaderTexts type513;
    type513.documentType = std::string(513, 'T');
    HeaderTexts comment512;
    comment512.comment = std::string(512, 'c');
    HeaderTexts comment513;
    comment513.comment = std::string(513, 'c');
    HeaderTexts emptyComment;
    emptyComment.comment = "";
    HeaderTexts outOfOrder;
    outOfOrder.commentBeforeVendor = true;
    HeaderTexts acme;
    acme.vendor = "ACME";
    const std::string type = "Reader Master Database File";
    // The vendor comparison is case-sensitive, and an empty expected vendor matches only ORVI
    // RADIOTECH. An expected vendor of 65 characters fails with -107 before anything is kept. A
    // document type of 64 is kept, 65 fails with -107, and 513 is passed over without error. A
    // comment of 512 is kept, while 513 is dropped without error. A comment placed before the
    // vendor gives -203 after the type has been kept. In every failing case the comment stays
    // empty.
    const Case cases[] = {
        {"default vendor named", {}, "ORVI RADIOTECH", 0, type},
        {"vendor in other case", otherCase, "", -209, type, ""},
        {"another vendor expected", {}, "ACME", -209, type, ""},
        {"that vendor given", acme, "ACME", 0, type},
        {"expected vendor too long", {}, std::string(65, 'V'), -107, "", ""},
        {"type of 64", type64, "", 0, type64.documentType},
        {"type of 65", type65, "", -107, "", ""},
        {"type of 513 not taken", type513, "", 0, ""},
        {"comment of 512", comment512, "", 0, type, comment512.comment},
        {"comment of 513 not taken", comment513, "", 0, type, ""},
        {"empty comment", emptyComment, "", 0, type, ""},
        {"comment before vendor", outOfOrder, "", -203, type, ""},
    };
    ScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what));
        // A fresh document per case, so header fields start empty.
        HeaderDocument document;
        EXPECT_EQ(ReadHeader(document, folder, HeaderFile(c.texts), c.vendor), c.expected);
        // The returned code is also the recorded one in every case, success included.
        EXPECT_EQ(document.GetLastError(), c.expected);
        EXPECT_EQ(document.Header().DocumentType(), c.documentType);
        EXPECT_EQ(document.Header().Comment(), c.comment);
    }
    HeaderDocument document;
    EXPECT_EQ(document.ReadFileHeader(nullptr, ""), -121);
}

TEST(QsrdFileHeader, WrittenHeaderReadsBack) {
    ScratchFolder folder;
    HeaderDocument writer;
    writer.SetMode(XmlDocumentMode::kWrite);
    writer.SetComment(u"\n<!-- c -->\n");
    writer.Header().SetDocumentType("Reader Master Database File");
    writer.Header().documentVersion = 0x0102;
    writer.Header().SetComment("note");
    writer.Header().checksum = 0xFFFF;
    const std::string file = folder.PathOf("written.xml");
    ASSERT_EQ(writer.OpenDoc(file, "w"), 0);
    // A null parent is refused and recorded before any root exists.
    EXPECT_EQ(writer.WriteFileHeader(nullptr, ""), -121);
    EXPECT_EQ(writer.GetLastError(), -121);
    auto root = writer.BuildTag(u"VORN", true, false);
    XmlTreeItem* rootItem = root.get();
    ASSERT_EQ(writer.AddTagItem(nullptr, std::move(root)), 0);
    // ACME is written in place of the default vendor, and the reader below must be given ACME to
    // accept the file.
    ASSERT_EQ(writer.WriteFileHeader(rootItem, "ACME"), 0);
    ASSERT_EQ(writer.WriteDoc(), 0);
    ASSERT_EQ(writer.CloseDoc(), 0);
    const std::string text = ReadBytes(file);
    EXPECT_TRUE(
        text.starts_with("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\r\n"
                         "\r\n<!-- c -->\r\n<VORN>\r\n<file-header>\r\n"));
    // 0x0102 is written as "1.2", and 0xFFFF as decimal 65535 further on. The qsdm-version reads
    // 05.02.00 although the test never sets the library version. The date's value is not checked.
    EXPECT_NE(text.find("<document-version>1.2</document-version>\r\n<vendor>ACME</vendor>\r\n"
                        "<qsdm-version>05.02.00</qsdm-version>\r\n<date>"),
              std::string::npos);
    EXPECT_NE(text.find("<comment>note</comment>\r\n<checksum>65535</checksum>\r\n"),
              std::string::npos);

    // Reading back with ACME recovers the type, version, comment and checksum set on the writer.
    HeaderDocument reader;
    ASSERT_EQ(reader.OpenDoc(file, "r"), 0);
    ASSERT_EQ(reader.ReadDoc(""), 0);
    auto readRoot = reader.ReadTag(u"VORN", 0, false);
    ASSERT_EQ(reader.ReadFileHeader(readRoot.get(), "ACME"), 0);
    EXPECT_EQ(reader.Header().DocumentType(), "Reader Master Database File");
    EXPECT_EQ(reader.Header().documentVersion, 0x0102u);
    EXPECT_EQ(reader.Header().Comment(), "note");
    EXPECT_EQ(reader.Header().checksum, 0xFFFFu);
}

}  // namespace
