// The document framework's facade and its own-engine reader and writer.
#include <gtest/gtest.h>

#include "tests/xml/xml_test_support.h"

namespace {

using xml_test::FrameworkDocument;
using xml_test::ReadBytes;
using xml_test::ScratchFolder;

// A declaration with encoding and standalone, then a root ORVI holding one item with attribute a
// and value v, every line ending in CR LF; the reading tests use it as a well-formed source.
constexpr std::string_view kDocument =
    "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\r\n<ORVI>\r\n<item a=\"1\">v"
    "</item>\r\n</ORVI>\r\n";

TEST(ParserBase, OpenModes) {
    ScratchFolder folder;
    FrameworkDocument document(0x0200);
    // Mode "a" is refused with -118 before the disk is touched, so no x.xml appears.
    EXPECT_EQ(document.OpenDoc(folder.PathOf("x.xml"), "a"), -118);
    EXPECT_EQ(document.GetLastError(), -118);
    EXPECT_FALSE(std::filesystem::exists(folder.PathOf("x.xml")));
    // A missing input file and an output path inside a folder that does not exist both give -129,
    // one through the reader and one through the writer.
    EXPECT_EQ(document.OpenDoc(folder.PathOf("missing.xml"), "r"), -129);
    EXPECT_EQ(document.OpenDoc("/nonexistent/x.xml", "w"), -129);
    EXPECT_EQ(document.GetLastError(), -129) << "the writer records its result";
}

TEST(ParserBase, ReaderChecksDeclarationAndRootThenLoads) {
    ScratchFolder folder;
    const std::string good = folder.Write("good.xml", kDocument);
    struct Case {
        std::string file;
        std::string_view root;
        int expected;
    };
    // Against the same ORVI file, an empty root name gives -201 and an explicit VORN gives -203; a
    // file without the XML declaration gives -200 even though its root matches.
    const Case cases[] = {
        {good, "ORVI", 0},
        {good, "", -201},  // an empty root name means VORN
        {good, "VORN", -203},
        {folder.Write("plain.xml", "<ORVI>\r\n<item>v</item>\r\n</ORVI>\r\n"), "ORVI", -200},
    };
    for (const Case& c : cases) {
        // A fresh document per case keeps one case's loaded tree and recorded error from reaching
        // the next.
        FrameworkDocument document(0x0200);
        ASSERT_EQ(document.OpenDoc(c.file, "r"), 0);
        EXPECT_EQ(document.ReadDoc(c.root), c.expected) << c.file << " " << c.root;
    }

    FrameworkDocument document(0x0200);
    ASSERT_EQ(document.OpenDoc(good, "r"), 0);
    ASSERT_EQ(document.ReadDoc("ORVI"), 0);
    std::filesystem::remove(good);  // the text stays loaded after the file is closed
    // Level 0 with false fetches the root, the same arguments ParameterListDocument passes for its
    // own root.
    ASSERT_TRUE(document.ReadTag(u"ORVI", 0, false));
    EXPECT_EQ(document.GetLastError(), 0);
    auto item = document.ReadTag(u"item", 1, false);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->value, u"v");
    // A tag name with no match gives a null item.
    EXPECT_FALSE(document.ReadTag(u"other", 1, false));
    EXPECT_EQ(document.GetLastError(), -203) << "the reader records the engine's error";
}

TEST(ParserBase, AttributeAccessThroughTheReader) {
    // No file is needed, because GetTagAttribute reads straight from an item built in memory.
    FrameworkDocument document(0x0103);
    XmlTreeItem item;
    item.attributes.push_back({std::u16string(255, u'n'), u"\x0141"});
    item.attributes.push_back({u"long", std::u16string(256, u'v')});
    std::string name;
    std::string value;
    // Index 0 passes with its 255-character name; the value U+0141 comes out as "A" because only
    // its low byte 0x41 is kept.
    EXPECT_EQ(document.GetTagAttribute(&item, 0, name, value), 0);
    EXPECT_EQ(name, std::string(255, 'n'));
    EXPECT_EQ(value, "A") << "the low byte of each character";
    // Index 1 fails on its 256-character value, and the code is recorded.
    EXPECT_EQ(document.GetTagAttribute(&item, 1, name, value), -107);
    EXPECT_EQ(document.GetLastError(), -107);
    // Indexes past the last attribute and negative ones both give -206, while a null item gives
    // -121.
    EXPECT_EQ(document.GetTagAttribute(&item, 2, name, value), -206);
    EXPECT_EQ(document.GetTagAttribute(&item, -1, name, value), -206);
    EXPECT_EQ(document.GetTagAttribute(nullptr, 0, name, value), -121);
    EXPECT_EQ(document.GetLastError(), -121);
}

TEST(ParserBase, WriterWritesCommentAndTreeAndFollowsTheMode) {
    ScratchFolder folder;
    FrameworkDocument document(0x0103);
    // The comment's LF breaks come out as CR LF right after the declaration line, as the expected
    // bytes below show.
    document.SetComment(u"\n<!-- sample -->\n\n");
    document.SetMode(XmlDocumentMode::kWrite);
    const std::string file = folder.PathOf("out.xml");
    ASSERT_EQ(document.OpenDoc(file, "w"), 0);
    // An empty tag name gives no item and records -106.
    EXPECT_FALSE(document.BuildTag(u"", false, false));
    EXPECT_EQ(document.GetLastError(), -106);
    auto root = document.BuildTag(u"VORN", true, false);
    ASSERT_TRUE(root);
    EXPECT_EQ(document.GetLastError(), 0);
    XmlTreeItem* rootItem = root.get();
    // A null parent makes this the root; the leaf is then added through the raw pointer kept
    // above, since the unique_ptr has been moved away.
    ASSERT_EQ(document.AddTagItem(nullptr, std::move(root)), 0);
    auto leaf = document.BuildTag(u"leaf", false, false);
    EXPECT_EQ(document.SetTagValue(leaf.get(), u"1"), 0);
    EXPECT_EQ(document.AddTagAttribute(leaf.get(), u"k", u"v"), 0);
    ASSERT_EQ(document.AddTagItem(rootItem, std::move(leaf)), 0);
    ASSERT_EQ(document.WriteDoc(), 0);
    ASSERT_EQ(document.CloseDoc(), 0);
    EXPECT_EQ(ReadBytes(file),
              "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\r\n\r\n"
              "<!-- sample -->\r\n\r\n<VORN>\r\n<leaf k=\"v\">1</leaf>\r\n</VORN>\r\n");

    // In read mode AddTagItem goes to the reader's engine, which has its own root.
    document.SetMode(XmlDocumentMode::kRead);
    // Both adds of a parent-less item return 0, one before and one after DeleteAllTagItems.
    EXPECT_EQ(document.AddTagItem(nullptr, std::make_unique<XmlTreeItem>()), 0);
    document.DeleteAllTagItems();
    EXPECT_EQ(document.AddTagItem(nullptr, std::make_unique<XmlTreeItem>()), 0);
}

TEST(ParserBase, WithoutAReaderOnlyWritingWorks) {
    ScratchFolder folder;
    // Reader kind 0 leaves the document without a reader, so each read call below gets -121 or a
    // null tag, while the writing part still succeeds.
    FrameworkDocument document(0x0103, static_cast<XmlReaderKind>(0));
    EXPECT_EQ(document.OpenDoc(folder.Write("in.xml", kDocument), "r"), -121);
    EXPECT_EQ(document.ReadDoc(""), -121);
    EXPECT_FALSE(document.ReadTag(u"ORVI", 0, false));
    XmlTreeItem parent;
    EXPECT_EQ(document.ReadFileHeader(&parent, ""), -121);

    document.SetMode(XmlDocumentMode::kWrite);
    ASSERT_EQ(document.OpenDoc(folder.PathOf("out.xml"), "w"), 0);
    ASSERT_EQ(document.AddTagItem(nullptr, document.BuildTag(u"VORN", false, false)), 0);
    EXPECT_EQ(document.WriteDoc(), 0);
}

}  // namespace
