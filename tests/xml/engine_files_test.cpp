// The engine's files: writing with CR LF, reading CR LF and LF, the quick checks on the open
// file, and failures of both directions.
#include <gtest/gtest.h>

#include "tests/xml/xml_test_support.h"
#include "xml/xml_base.h"

namespace {

using xml_test::ReadBytes;
using xml_test::ScratchFolder;

// This is the exact first line that WriteDoc produces. The reading tests put it in front of their
// own bodies too.
constexpr std::string_view kDeclarationLine =
    "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>";

// Builds root > (leaf with a tricky value, empty element with attributes, item with both a
// value and a child).
void BuildSampleTree(QSDM_XMLBase& engine) {
    // The second flag puts a line break after the start tag, so the root comes out as
    // "<VORN>\r\n". The third flag writes an empty element such as "<CFG0 .../>".
    auto root = engine.BuildTag(u"VORN", true, false);
    XmlTreeItem* rootItem = root.get();
    // A null parent makes this item the root, and 0 means success. The raw pointer is taken first
    // because ownership moves into the engine's tree.
    ASSERT_EQ(engine.AddTagItem(nullptr, std::move(root)), 0);

    auto leaf = engine.BuildTag(u"comment", false, false);
    // This value holds every character that XML escapes, printf conversions that must come out
    // verbatim, and an entity already written, whose & must be escaped again to &amp;lt;.
    engine.SetTagValue(leaf.get(), u"100% <sure> & \"quoted\" 'it' %d%s%n &lt;");
    engine.AddTagItem(rootItem, std::move(leaf));

    auto block = engine.BuildTag(u"CFG0", false, true);
    engine.AddTagAttribute(block.get(), u"b0", u"0A");
    engine.AddTagAttribute(block.get(), u"b1", u"");
    engine.AddTagItem(rootItem, std::move(block));

    auto mixed = engine.BuildTag(u"mixed", true, false);
    XmlTreeItem* mixedItem = mixed.get();
    // The value is set before the child is added. Even so, the expected text writes the child
    // first and the value after it, just before the end tag.
    engine.SetTagValue(mixedItem, u"after the child");
    engine.AddTagItem(rootItem, std::move(mixed));
    auto child = engine.BuildTag(u"child", false, false);
    engine.SetTagValue(child.get(), u"c");
    engine.AddTagItem(mixedItem, std::move(child));
}

TEST(EngineFiles, WritesCrLfAndTextExactlyAsGiven) {
    ScratchFolder folder;
    const std::string file = folder.PathOf("doc.xml");
    QSDM_XMLBase writer;
    // Each lone \n in the comment must become CR LF like the rest, and %s must stay as written.
    writer.SetComment(u"\n<!-- 50% of %s -->\n\n");
    // With true the comment follows the declaration; with false it is left out, as the last test
    // shows.
    ASSERT_EQ(writer.OpenDoc(file, "w", true), 0);
    BuildSampleTree(writer);
    ASSERT_EQ(writer.WriteDoc(), 0);
    writer.CloseDoc();

    const std::string expected =
        std::string(kDeclarationLine) +
        "\r\n\r\n<!-- 50% of %s -->\r\n\r\n"
        "<VORN>\r\n"
        "<comment>100% &lt;sure&gt; &amp; &quot;quoted&quot; &apos;it&apos; %d%s%n "
        "&amp;lt;</comment>\r\n"
        "<CFG0 b0=\"0A\" b1=\"\"/>\r\n"
        "<mixed>\r\n<child>c</child>\r\nafter the child</mixed>\r\n"
        "</VORN>\r\n";
    EXPECT_EQ(ReadBytes(file), expected);
    // After a successful WriteDoc both the document text and the tree are gone, so a second write
    // has nothing left to emit.
    EXPECT_TRUE(writer.DocumentText().empty());
    EXPECT_EQ(writer.WriteDocToString(), u"") << "the tree went out with the document";
}

TEST(EngineFiles, ReadsBackWhatItWrote) {
    ScratchFolder folder;
    const std::string file = folder.PathOf("doc.xml");
    {
        QSDM_XMLBase writer;
        ASSERT_EQ(writer.OpenDoc(file, "w", false), 0);
        BuildSampleTree(writer);
        ASSERT_EQ(writer.WriteDoc(), 0);
    }
    QSDM_XMLBase reader;
    ASSERT_EQ(reader.OpenDoc(file, "r", false), 0);
    // The quick checks look at the open file itself, so they work before ReadDoc.
    EXPECT_EQ(reader.CheckXmlDeclaration(), 0);
    EXPECT_EQ(reader.CheckRootTag(), 0);
    ASSERT_EQ(reader.ReadDoc(), 0);
    // The declaration fields and the text can still be read after CloseDoc. Reading folded each CR
    // LF into \n.
    reader.CloseDoc();
    EXPECT_EQ(reader.DeclarationVersion(), u"1.0");
    EXPECT_EQ(reader.DeclarationEncoding(), u"utf-8");
    EXPECT_EQ(reader.DeclarationStandalone(), u"yes");
    EXPECT_EQ(reader.DocumentText().find(u'\r'), std::u16string::npos);

    // The root must be read at level 0 first, because the level-1 searches below look inside it.
    ASSERT_TRUE(reader.ReadTagAtLevel(u"VORN", 0, false));
    auto comment = reader.ReadTagAtLevel(u"comment", 1, false);
    ASSERT_TRUE(comment);
    EXPECT_EQ(comment->value, u"100% <sure> & \"quoted\" 'it' %d%s%n &lt;");
    // With the next flag set, the search resumes after `comment`, the element read last.
    auto block = reader.ReadTagAtLevel(u"CFG0", 1, true);
    ASSERT_TRUE(block);
    ASSERT_EQ(block->attributes.size(), 2u);
    EXPECT_EQ(block->attributes[1].value, u"");
    // `child` is nested in `mixed`, yet the level-1 search finds it, because it looks through the
    // root's whole text.
    auto child = reader.ReadTagAtLevel(u"child", 1, false);
    ASSERT_TRUE(child);
    EXPECT_EQ(child->value, u"c");
}

TEST(EngineFiles, CrLfAndLfFilesGiveTheSameText) {
    ScratchFolder folder;
    // The \r between 1 and 2 has no \n after it, so converting CR LF must leave it alone.
    const std::string body = "<VORN>\n<a>1\r2</a>\n</VORN>\n";
    std::string crlf = std::string(kDeclarationLine) + "\r\n";
    for (const char c : body) {
        // Only \n turns into CR LF, so the lone \r stays as it is in the CR LF file too.
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    const std::string lf = std::string(kDeclarationLine) + "\n" + body;
    std::u16string texts[2];
    const std::string files[2] = {folder.Write("crlf.xml", crlf), folder.Write("lf.xml", lf)};
    for (int i = 0; i < 2; ++i) {
        QSDM_XMLBase reader;
        ASSERT_EQ(reader.OpenDoc(files[i], "r", false), 0);
        ASSERT_EQ(reader.ReadDoc(), 0);
        texts[i] = reader.DocumentText();
    }
    EXPECT_EQ(texts[0], texts[1]);
    EXPECT_NE(texts[0].find(u"1\r2"), std::u16string::npos) << "a lone CR stays";
}

TEST(EngineFiles, ASecondDocumentReplacesTheFirstCompletely) {
    ScratchFolder folder;
    // A bare `<?xml?>` is enough here, because ReadDoc does not check the declaration.
    const std::string first = folder.Write("1.xml", "<?xml?>\n<VORN>\n<a>1</a>\n</VORN>\n");
    const std::string second = folder.Write("2.xml", "<?xml?>\n<VORN>\n<bb>2</bb></VORN>\n");
    QSDM_XMLBase engine;
    for (const std::string& file : {first, second}) {
        ASSERT_EQ(engine.OpenDoc(file, "r", false), 0);
        ASSERT_EQ(engine.ReadDoc(), 0);
        ASSERT_TRUE(engine.ReadTagAtLevel(u"VORN", 0, false));
    }
    auto item = engine.ReadTagAtLevel(u"bb", 1, false);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->value, u"2");
    // `a` exists only in the first file, so finding it would mean that text from the first
    // document survived.
    EXPECT_FALSE(engine.ReadTagAtLevel(u"a", 1, false));
}

TEST(EngineFiles, DeclarationMustStartWithinTheFirstTwelveBytes) {
    ScratchFolder folder;
    struct Case {
        std::string content;
        int expected;
    };
    // Offsets 11 and 12 bracket the limit: eleven spaces start "<?xml" at byte 11, twelve start it
    // at byte 12. All three bad files get the same -200.
    const Case cases[] = {
        {std::string(11, ' ') + "<?xml version=\"1.0\"?>", 0},
        {std::string(12, ' ') + "<?xml version=\"1.0\"?>", -200},
        {"<?xml", -200},  // shorter than 16 bytes
        {"<root>no declaration here</root>", -200},
    };
    for (const Case& c : cases) {
        QSDM_XMLBase engine;
        ASSERT_EQ(engine.OpenDoc(folder.Write("decl.xml", c.content), "r", false), 0);
        EXPECT_EQ(engine.CheckXmlDeclaration(), c.expected) << c.content;
    }
}

TEST(EngineFiles, RootAndTagChecksSearchTheWholeFile) {
    ScratchFolder folder;
    // Also across the 128-byte blocks in which the file is read.
    for (const std::size_t offset : {0u, 100u, 125u, 127u, 128u, 300u}) {
        const std::string content = std::string(offset, 'x') + "<VORN>" + std::string(50, 'y');
        QSDM_XMLBase engine;
        ASSERT_EQ(engine.OpenDoc(folder.Write("root.xml", content), "r", false), 0);
        EXPECT_EQ(engine.CheckRootTag(), 0) << "offset " << offset;
        EXPECT_EQ(engine.CheckTag("VORN"), 0);
        // ORVI is not in this file, so CheckTag answers -203. In the file below the two names swap
        // roles.
        EXPECT_EQ(engine.CheckTag("ORVI"), -203);
    }
    QSDM_XMLBase engine;
    ASSERT_EQ(engine.OpenDoc(folder.Write("other.xml", "<?xml?><ORVI></ORVI>"), "r", false), 0);
    // CheckRootTag looks for VORN only, so a file whose root is ORVI gets -201 even though its own
    // tag check passes.
    EXPECT_EQ(engine.CheckRootTag(), -201);
    EXPECT_EQ(engine.CheckTag("ORVI"), 0);
}

TEST(EngineFiles, OperationsWithoutAFileOrWithABadOne) {
    QSDM_XMLBase engine;
    // With no file open every operation answers -121, and so does OpenDoc with an empty path. A
    // path that cannot be opened gives -129 in either mode.
    EXPECT_EQ(engine.ReadDoc(), -121);
    EXPECT_EQ(engine.CheckXmlDeclaration(), -121);
    EXPECT_EQ(engine.CheckRootTag(), -121);
    EXPECT_EQ(engine.CheckTag("VORN"), -121);
    EXPECT_EQ(engine.WriteDoc(), -121);
    EXPECT_EQ(engine.OpenDoc("", "r", false), -121);
    EXPECT_EQ(engine.OpenDoc("/nonexistent/folder/file.xml", "r", false), -129);
    EXPECT_EQ(engine.OpenDoc("/nonexistent/folder/file.xml", "w", false), -129);
    // Closing with nothing open is no error, even twice in a row.
    EXPECT_EQ(engine.CloseDoc(), 0);
    EXPECT_EQ(engine.CloseDoc(), 0);
}

TEST(EngineFiles, FailedWritesAreReported) {
    ScratchFolder folder;
    {
        // A character that one byte cannot hold: nothing of the document is written.
        QSDM_XMLBase engine;
        const std::string file = folder.PathOf("wide.xml");
        ASSERT_EQ(engine.OpenDoc(file, "w", false), 0);
        auto root = engine.BuildTag(u"VORN", false, false);
        // U+20AC needs more than one byte. WriteDoc refuses with -133, and the file stays empty.
        engine.SetTagValue(root.get(), u"\x20AC");
        engine.AddTagItem(nullptr, std::move(root));
        EXPECT_EQ(engine.WriteDoc(), -133);
        engine.CloseDoc();
        EXPECT_EQ(ReadBytes(file), "");
        EXPECT_EQ(engine.WriteDocToString(), u"") << "the tree is gone after a failed write";
    }
    {
        // The device is full: the write or its flush fails.
        QSDM_XMLBase engine;
        // On Linux /dev/full opens, but every write to it fails with ENOSPC. Where it does not
        // open, this case is skipped.
        if (engine.OpenDoc("/dev/full", "w", false) == 0) {
            auto root = engine.BuildTag(u"VORN", false, false);
            engine.AddTagItem(nullptr, std::move(root));
            EXPECT_EQ(engine.WriteDoc(), -133);
        }
    }
    {
        // A file opened for reading cannot be written.
        QSDM_XMLBase engine;
        // A stream opened with "r" cannot take output, and WriteDoc reports the same -133.
        ASSERT_EQ(engine.OpenDoc(folder.Write("read-only.xml", "x"), "r", false), 0);
        auto root = engine.BuildTag(u"VORN", false, false);
        engine.AddTagItem(nullptr, std::move(root));
        EXPECT_EQ(engine.WriteDoc(), -133);
    }
}

TEST(EngineFiles, OpeningForWritingPreparesTheDeclaration) {
    ScratchFolder folder;
    QSDM_XMLBase engine;
    engine.SetComment(u"<!-- c -->\n");
    ASSERT_EQ(engine.OpenDoc(folder.PathOf("a.xml"), "w", false), 0);
    // Opening for writing puts the declaration and a \n into the document text at once, before any
    // tree exists.
    EXPECT_EQ(engine.DocumentText(),
              std::u16string(kDeclarationLine.begin(), kDeclarationLine.end()) + u"\n");
    ASSERT_EQ(engine.OpenDoc(folder.PathOf("b.xml"), "w", true), 0);
    EXPECT_EQ(engine.DocumentText(),
              std::u16string(kDeclarationLine.begin(), kDeclarationLine.end()) + u"\n<!-- c -->\n");
    // Writing to a string drops the declaration and the comment.
    auto root = engine.BuildTag(u"r", false, false);
    engine.AddTagItem(nullptr, std::move(root));
    // Only the tree goes into the string. A childless element without the empty flag comes out as
    // a start and end tag pair, followed by \n.
    EXPECT_EQ(engine.WriteDocToString(), u"<r></r>\n");
}

TEST(EngineFiles, ZeroBytesAndHugeLinesNeverBreakTheReader) {
    ScratchFolder folder;
    // A zero byte ends its chunk of 100 characters; the text goes on with the next chunk.
    std::string content = std::string(kDeclarationLine) + "\n<VORN>";
    // This adds a zero byte, then 200 letters, then an element whose value is 1 MiB long.
    content += std::string(1, '\0') + std::string(200, 'z');
    content += "<a>" + std::string(1 << 20, 'q') + "</a></VORN>\n";
    QSDM_XMLBase engine;
    ASSERT_EQ(engine.OpenDoc(folder.Write("odd.xml", content), "r", false), 0);
    ASSERT_EQ(engine.ReadDoc(), 0);
    const std::u16string& text = engine.DocumentText();
    EXPECT_EQ(text.find(u'\0'), std::u16string::npos);
    const std::size_t zeroAt = kDeclarationLine.size() + 7;
    // The declaration has 55 characters, so the zero lies at 55 + 1 + 6 = 62, inside the first
    // chunk of 100. Characters 62 to 99, 38 of them, are dropped, so the text is 38 shorter than
    // the file.
    EXPECT_EQ(text.size(), content.size() - (100 - zeroAt)) << "the rest of the chunk is dropped";
    ASSERT_TRUE(engine.ReadTagAtLevel(u"VORN", 0, false));
    auto a = engine.ReadTagAtLevel(u"a", 1, false);
    ASSERT_TRUE(a);
    // The 1 MiB value arrives whole, assembled from many chunks.
    EXPECT_EQ(a->value.size(), 1u << 20);
}

}  // namespace
