// The TinyXML readers of both document families: loading, the level walk, attribute search.
#include <gtest/gtest.h>

#include "tests/xml/qsrd_test_support.h"
#include "tests/xml/xml_test_support.h"
#include "xml/tiny_reader.h"

namespace {

using xml_test::FrameworkDatabase;
using xml_test::FrameworkDocument;
using xml_test::ScratchFolder;

// Root VORN holds two <a> elements and a <z>; the first <a> has two attributes and the children b,
// skip, c, a b holding d, and an empty e, so the level walk has elements to pass over and to
// descend into. Lines end with CR LF.
constexpr std::string_view kTree =
    "<?xml version=\"1.0\"?>\r\n"
    "<VORN>\r\n"
    "<a id=\"1\" x=\"y\">\r\n"
    "<b>b1</b>\r\n"
    "<skip>s</skip>\r\n"
    "<c>(null)</c>\r\n"
    "<b><d>deep</d></b>\r\n"
    "<e/>\r\n"
    "</a>\r\n"
    "<a id=\"2\">\r\n"
    "<b>b3</b>\r\n"
    "</a>\r\n"
    "<z>tail &amp; more</z>\r\n"
    "</VORN>\r\n";

// A loaded copy of kTree on the master-database facade.
class TinyReaderTest : public ::testing::Test {
protected:
    // An empty root name in ReadDoc accepts the VORN root, as the loading cases further down show.
    void SetUp() override {
        file_ = folder_.Write("tree.xml", kTree);
        ASSERT_EQ(document_.OpenDoc(file_, "r"), 0);
        ASSERT_EQ(document_.ReadDoc(""), 0);
    }

    std::u16string ValueOf(std::u16string_view name, int level, bool next) {
        auto item = document_.ReadTag(name, level, next);
        return item ? item->value : u"<none>";
    }

    ScratchFolder folder_;
    std::string file_;
    FrameworkDatabase document_;
};

// Attributes come in document order; the text "(null)" reads as empty, entities in text are
// decoded, and a searched name is cut at its first blank.
TEST_F(TinyReaderTest, ItemsCarryNameTextAndAttributes) {
    auto root = document_.ReadTag(u"VORN", 0, false);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->tagName, u"VORN");
    auto a = document_.ReadTag(u"a", 1, false);
    ASSERT_TRUE(a);
    ASSERT_EQ(a->attributes.size(), 2u);
    EXPECT_EQ(a->attributes[0].name, u"id");
    EXPECT_EQ(a->attributes[1].value, u"y");
    EXPECT_EQ(ValueOf(u"b", 2, false), u"b1");
    EXPECT_EQ(ValueOf(u"c", 2, true), u"") << "\"(null)\" is no text";
    EXPECT_EQ(ValueOf(u"e", 2, true), u"") << "an empty element";
    EXPECT_EQ(ValueOf(u"z", 1, true), u"tail & more");
    EXPECT_EQ(ValueOf(u"z trailing words", 1, false), u"tail & more")
        << "the name ends at its first blank";
}

// next = false searches a level from the first child of the element found last one level up; next
// = true searches behind the element found last on the same level, so elements passed over cannot
// be found again.
TEST_F(TinyReaderTest, NextSearchesBehindTheElementFoundBefore) {
    EXPECT_EQ(ValueOf(u"a", 1, false), u"");
    EXPECT_EQ(ValueOf(u"b", 2, false), u"b1");
    EXPECT_EQ(ValueOf(u"c", 2, true), u"") << "passes over <skip>";
    // Clearing the error first shows that the -203 comes from this failed read.
    document_.SetLastError(0);
    EXPECT_EQ(ValueOf(u"skip", 2, true), u"<none>") << "an element before the last one is gone";
    EXPECT_EQ(document_.GetLastError(), -203);
    // <d> is no child of <c>, where the level-2 cursor stayed.
    EXPECT_EQ(ValueOf(u"d", 3, false), u"<none>") << "the failed read left the cursor at <c>";
    // Empty because the second <b> holds an element, not text.
    EXPECT_EQ(ValueOf(u"b", 2, true), u"") << "the second <b>, behind <c>";
    EXPECT_EQ(ValueOf(u"d", 3, false), u"deep");
    EXPECT_EQ(document_.GetLastError(), -203) << "success leaves the last error";
    // Up to level 1: the next <a>, and below it the walk starts again at the first child.
    EXPECT_EQ(ValueOf(u"a", 1, true), u"");
    // b3 is found with next = true because moving level 1 to the second <a> restarted the level-2
    // walk at its first child.
    EXPECT_EQ(ValueOf(u"b", 2, true), u"b3");
    EXPECT_EQ(ValueOf(u"a", 1, true), u"<none>");
    // The failed read left level 1 at the second <a>, and <z> lies behind it.
    EXPECT_EQ(ValueOf(u"z", 1, true), u"tail & more");
}

// A level deeper than the one read last takes the element found last as its parent, here skipping
// level 2; level 21 is refused with -104, and a level-0 read checks the root's name.
TEST_F(TinyReaderTest, DeeperLevelTakesTheElementFoundLastAsParent) {
    ASSERT_TRUE(document_.ReadTag(u"a", 1, false));
    EXPECT_EQ(ValueOf(u"b", 3, false), u"b1") << "level 3 right after level 1";
    EXPECT_EQ(ValueOf(u"x", 21, false), u"<none>");
    EXPECT_EQ(document_.GetLastError(), -104);
    EXPECT_EQ(ValueOf(u"x", 2, false), u"<none>");
    EXPECT_EQ(ValueOf(u"ROOT", 0, false), u"<none>") << "the root's name must match";
    EXPECT_EQ(ValueOf(u"a", 1, false), u"") << "level 1 is always below the root";
}

// The QSRD reader reports through the document it was made with, so errors are read from
// document_. FindTagByAttributeName moves to the next <a> and, if that element lacks the
// attribute, fails with -206 instead of searching on; with no further <a> it fails with -203.
TEST_F(TinyReaderTest, FindTagByAttributeNameLooksAtOneElement) {
    QSRD_XmlParser_TinyReader reader(document_);
    ASSERT_EQ(reader.OpenDoc(file_), 0);
    ASSERT_EQ(reader.ReadDoc("VORN"), 0);
    auto a = reader.FindTagByAttributeName(u"a", u"x", 1, false);
    ASSERT_TRUE(a);
    EXPECT_EQ(document_.GetLastError(), 0);
    EXPECT_FALSE(reader.FindTagByAttributeName(u"a", u"x", 1, true)) << "the second <a> has no x";
    EXPECT_EQ(document_.GetLastError(), -206);
    EXPECT_FALSE(reader.FindTagByAttributeName(u"a", u"id", 1, true));
    EXPECT_EQ(document_.GetLastError(), -203);

    document_.SetLastError(5);
    // With a null parent AddTagItem takes the item, leaving a empty, and sets the last error to 0.
    EXPECT_EQ(reader.AddTagItem(nullptr, std::move(a)), 0);
    EXPECT_FALSE(a);
    EXPECT_EQ(document_.GetLastError(), 0);
    // CloseDoc drops the loaded tree; ReadDoc after it fails with -121.
    EXPECT_EQ(reader.CloseDoc(), 0);
    EXPECT_FALSE(reader.ReadTag(u"VORN", 0, false)) << "nothing loaded after CloseDoc";
    EXPECT_EQ(reader.ReadDoc("VORN"), -121);
}

// OpenDoc in mode "r" succeeds even for a file that does not exist or for a folder; every loading
// failure shows in ReadDoc, -201 for a root whose name differs from the one asked for and -132 for
// all others.
TEST(TinyReader, LoadingFailures) {
    ScratchFolder folder;
    struct Case {
        std::string file;
        std::string_view root;
        int expected;
    };
    const Case cases[] = {
        {folder.Write("vorn.xml", "<VORN><a/></VORN>"), "", 0},
        {folder.Write("vorn2.xml", "<VORN><a/></VORN>"), "ROOT", -201},
        {folder.Write("root.xml", "<ROOT><a/></ROOT>"), "ROOT", 0},
        {folder.Write("broken.xml", "<VORN><a></VORN>"), "", -132},
        {folder.Write("blank.xml", "   \r\n"), "", -132},
        // Texts that end inside a UTF-8 sequence, where TinyXML steps over the end.
        {folder.Write("cut.xml", "<VORN><a>x\xC3"), "", -132},
        {folder.Write("cut-name.xml", "<VORN>\n<a\xC3"), "", -132},
        {folder.PathOf("missing.xml"), "", -132},
        {folder.PathOf(""), "", -132},  // a folder
    };
    for (const Case& c : cases) {
        FrameworkDatabase document;
        ASSERT_EQ(document.OpenDoc(c.file, "r"), 0);
        EXPECT_EQ(document.ReadDoc(c.root), c.expected) << c.file;
        // A failed load drops the document.
        EXPECT_EQ(document.ReadTag(c.root.empty() ? u"VORN" : u"ROOT", 0, false) != nullptr,
                  c.expected == 0)
            << c.file;
    }
    FrameworkDatabase document;
    // ReadDoc before any OpenDoc fails with -121.
    EXPECT_EQ(document.ReadDoc(""), -121);
    // Mode "a" is refused with -118, which also becomes the last error, and no file is created.
    EXPECT_EQ(document.OpenDoc(folder.PathOf("x.xml"), "a"), -118);
    EXPECT_EQ(document.GetLastError(), -118);
    EXPECT_FALSE(std::filesystem::exists(folder.PathOf("x.xml")));
}

// A failed ReadDocFromString returns -203 and leaves the owner's last error as it was; a
// successful one sets it to 0. Only the low byte of each character is kept, so U+0141 reads as
// 'A'.
TEST(TinyReader, DocumentFromText) {
    FrameworkDatabase owner;
    QSRD_XmlParser_TinyReader reader(owner);
    owner.SetLastError(9);
    EXPECT_EQ(reader.ReadDocFromString(u"no element here"), -203);
    EXPECT_EQ(owner.GetLastError(), 9);
    ASSERT_EQ(reader.ReadDocFromString(u"<r><v>\x0141</v></r>"), 0);
    EXPECT_EQ(owner.GetLastError(), 0);
    ASSERT_TRUE(reader.ReadTag(u"r", 0, false));
    auto v = reader.ReadTag(u"v", 1, false);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->value, u"A") << "the low byte of each character";
}

// The framework database takes a 256-character name and refuses a 257-character value with -107,
// also set as the last error; an index past the last attribute gives -206 and a null item -121.
TEST(TinyReader, AttributeLimitsOfTheTwoFamilies) {
    XmlTreeItem item;
    item.attributes.push_back({std::u16string(256, u'n'), u"v"});
    item.attributes.push_back({u"n", std::u16string(257, u'v')});
    std::string name;
    std::string value;

    FrameworkDatabase database;
    EXPECT_EQ(database.GetTagAttribute(&item, 0, name, value), 0);
    EXPECT_EQ(name.size(), 256u);
    EXPECT_EQ(database.GetTagAttribute(&item, 1, name, value), -107);
    EXPECT_EQ(database.GetLastError(), -107);
    EXPECT_EQ(database.GetTagAttribute(&item, 2, name, value), -206);
    EXPECT_EQ(database.GetTagAttribute(nullptr, 0, name, value), -121);

    // Reader kind 2 of the other family keeps that family's limit of 255.
    FrameworkDocument document(0x0103, XmlReaderKind::kTinyXml);
    // The FrameworkDocument refuses the same 256-character name with -107.
    EXPECT_EQ(document.GetTagAttribute(&item, 0, name, value), -107);
}

TEST(TinyReader, IsReaderKindTwoOfTheDocumentFramework) {
    ScratchFolder folder;
    FrameworkDocument document(0x0103, XmlReaderKind::kTinyXml);
    const std::string file = folder.Write(
        "doc.xml",
        "<?xml version=\"1.0\"?>\n<VORN>\n<file-header>\n<document-type>T</document-type>\n"
        "<document-version>1.3</document-version>\n<vendor>ORVI RADIOTECH</vendor>\n"
        "<qsdm-version>05.02.00</qsdm-version>\n<date>2024-01-01</date>\n<comment/>\n"
        "<checksum>77</checksum>\n</file-header>\n</VORN>\n");
    ASSERT_EQ(document.OpenDoc(file, "r"), 0);
    ASSERT_EQ(document.ReadDoc(""), 0);
    auto root = document.ReadTag(u"VORN", 0, false);
    ASSERT_TRUE(root);
    // ReadFileHeader reads the header below the root item; the version text "1.3" is stored as
    // 0x0103, major in the high byte, and the checksum text as a number.
    ASSERT_EQ(document.ReadFileHeader(root.get(), ""), 0);
    EXPECT_EQ(document.Header().DocumentType(), "T");
    EXPECT_EQ(document.Header().documentVersion, 0x0103u);
    EXPECT_EQ(document.Header().checksum, 77u);

    // The QSDM reader works on the FrameworkDocument and opens the same file again.
    QSDM_XmlParser_TinyReader reader(document);
    ASSERT_EQ(reader.OpenDoc(file), 0);
    EXPECT_EQ(reader.ReadDoc(), 0) << "without a root name the root is VORN";
}

}  // namespace
