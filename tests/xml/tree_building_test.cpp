// Building the engine's tree and turning it into text.
#include <gtest/gtest.h>

#include "tests/xml/xml_test_support.h"
#include "xml/qsrd_xml_base.h"
#include "xml/xml_base.h"

namespace {

// An empty name gives no item and -106; a built item holds the name and both flags as given, no
// text, attributes or children, and the last error is 0.
TEST(TreeBuilding, BuildTagNeedsAName) {
    QSDM_XMLBase engine;
    EXPECT_FALSE(engine.BuildTag(u"", false, false));
    EXPECT_EQ(engine.GetLastError(), -106);
    auto item = engine.BuildTag(u"x", true, true);
    ASSERT_TRUE(item);
    EXPECT_EQ(engine.GetLastError(), 0);
    EXPECT_EQ(item->tagName, u"x");
    EXPECT_TRUE(item->newLineAfterStartTag);
    EXPECT_TRUE(item->emptyTag);
    EXPECT_TRUE(item->value.empty());
    EXPECT_TRUE(item->attributes.empty());
    EXPECT_TRUE(item->children.empty());
}

// With a null parent the first item becomes the root and a second is refused with -106; a refused
// item is not moved from, and a null item gives -121.
TEST(TreeBuilding, OneRootOnlyAndARefusedItemStaysWithTheCaller) {
    QSDM_XMLBase engine;
    auto first = engine.BuildTag(u"first", false, false);
    auto second = engine.BuildTag(u"second", false, false);
    std::unique_ptr<XmlTreeItem> none;
    EXPECT_EQ(engine.AddTagItem(nullptr, std::move(none)), -121);
    EXPECT_EQ(engine.AddTagItem(nullptr, std::move(first)), 0);
    EXPECT_EQ(engine.AddTagItem(nullptr, std::move(second)), -106);
    ASSERT_TRUE(second) << "the refused item is still the caller's";
    EXPECT_EQ(second->tagName, u"second");
    // WriteDocToString writes the tree with a line feed after each end tag and then drops it, so a
    // second call gives an empty text.
    EXPECT_EQ(engine.WriteDocToString(), u"<first></first>\n");
    EXPECT_EQ(engine.WriteDocToString(), u"") << "no tree is left behind";
}

// Attributes are written in the order added, empty values and repeated names included, and the
// expected text shows values written as given, "<2>" unescaped; a null item gives -121 and an
// empty name -106.
TEST(TreeBuilding, AttributesKeepOrderEmptyValuesAndRepeats) {
    QSDM_XMLBase engine;
    auto item = engine.BuildTag(u"e", false, true);
    EXPECT_EQ(engine.AddTagAttribute(nullptr, u"a", u"1"), -121);
    EXPECT_EQ(engine.AddTagAttribute(item.get(), u"", u"1"), -106);
    EXPECT_EQ(engine.AddTagAttribute(item.get(), u"a", u"1"), 0);
    EXPECT_EQ(engine.AddTagAttribute(item.get(), u"b", u""), 0);
    EXPECT_EQ(engine.AddTagAttribute(item.get(), u"a", u"<2>"), 0);
    engine.AddTagItem(nullptr, std::move(item));
    EXPECT_EQ(engine.WriteDocToString(), u"<e a=\"1\" b=\"\" a=\"<2>\"/>\n");
}

// newLineAfterStartTag decides whether a line feed follows the start tag: "<root>" runs on into
// "<leaf>", "<box>" is followed by one; an empty tag is written as "<in/>".
TEST(TreeBuilding, ShapesOfWrittenElements) {
    QSDM_XMLBase engine;
    auto root = engine.BuildTag(u"root", false, false);  // no line feed after the start tag
    XmlTreeItem* rootItem = root.get();
    engine.AddTagItem(nullptr, std::move(root));
    auto leaf = engine.BuildTag(u"leaf", false, false);
    engine.SetTagValue(leaf.get(), u"v");
    // rootItem stays usable as a parent after ownership of the root has moved to the engine.
    engine.AddTagItem(rootItem, std::move(leaf));
    auto container = engine.BuildTag(u"box", true, false);
    XmlTreeItem* box = container.get();
    engine.AddTagItem(rootItem, std::move(container));
    auto inner = engine.BuildTag(u"in", false, true);
    engine.AddTagItem(box, std::move(inner));
    EXPECT_EQ(engine.WriteDocToString(), u"<root><leaf>v</leaf>\n<box>\n<in/>\n</box>\n</root>\n");
}

// An empty value only sets emptyTag and keeps the old text; a non-empty value replaces the text
// and clears emptyTag.
TEST(TreeBuilding, SetTagValueAndDeleteTagItem) {
    QSDM_XMLBase engine;
    EXPECT_EQ(engine.SetTagValue(nullptr, u"x"), -121);
    auto item = engine.BuildTag(u"x", false, false);
    EXPECT_EQ(engine.SetTagValue(item.get(), u"kept"), 0);
    EXPECT_EQ(engine.SetTagValue(item.get(), u""), 0);
    EXPECT_TRUE(item->emptyTag);
    EXPECT_EQ(item->value, u"kept");
    EXPECT_EQ(engine.SetTagValue(item.get(), u"new"), 0);
    EXPECT_FALSE(item->emptyTag);
    EXPECT_EQ(engine.DeleteTagItem(std::move(item)), 0);
    EXPECT_EQ(engine.DeleteTagItem(nullptr), -121);
}

// OpenDoc needs a path and a mode (-121 otherwise) and gives -129 when the file cannot be made; in
// mode "w" it starts the document text with the XML declaration and the comment set before, while
// mode "r" leaves that text unchanged.
TEST(TreeBuilding, MasterDatabaseEngineOpensForWritingOnly) {
    xml_test::ScratchFolder folder;
    QSRD_XMLBase engine;
    EXPECT_EQ(engine.OpenDoc("", "w", true), -121);
    EXPECT_EQ(engine.OpenDoc(folder.PathOf("db.xml"), "", true), -121);
    EXPECT_EQ(engine.OpenDoc("/nonexistent/db.xml", "w", true), -129);
    engine.SetComment(u"<!-- db -->\n");
    ASSERT_EQ(engine.OpenDoc(folder.PathOf("db.xml"), "w", true), 0);
    EXPECT_EQ(engine.DocumentText(),
              u"<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n<!-- db -->\n");
    ASSERT_EQ(engine.OpenDoc(folder.Write("old.xml", "old"), "r", false), 0);
    EXPECT_EQ(engine.DocumentText(),
              u"<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n<!-- db -->\n")
        << "another mode leaves the text alone";
}

}  // namespace
