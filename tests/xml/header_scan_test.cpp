// The quick header scan of both firmware file versions.
#include <gtest/gtest.h>

#include "tests/xml/xml_test_support.h"
#include "xml/xml_parser_base.h"

namespace {

using xml_test::ScratchFolder;

// The document type every scan here expects; FileHead writes the same text, so only the "another
// type" case puts a different type in front of the scanner.
constexpr std::string_view kType = "Reader Firmware Update File";

// The head of a firmware file as the writers produce it, with the given line end.
std::string FileHead(std::string_view root, std::string_view version, std::string_view eol) {
    // Every line gets the same ending, including the two empty ones, so the CRLF and LF heads
    // differ in their line ends alone.
    std::string text;
    const auto line = [&](std::string_view content) { text.append(content).append(eol); };
    line("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>");
    line("");
    line("<!-- firmware update file -->");
    line("<!-- second comment line -->");
    line("");
    // The root is opened and closed again with only the file header inside, which is all the
    // header scan needs to reach a verdict.
    line("<" + std::string(root) + ">");
    line("<file-header>");
    line("<document-type>" + std::string(kType) + "</document-type>");
    line("<document-version>" + std::string(version) + "</document-version>");
    line("</file-header>");
    line("</" + std::string(root) + ">");
    return text;
}

// The version is passed packed, with the major number in the high byte and the minor number in the
// low byte, so "1.3" is 0x0103 and "2.0" is 0x0200.
int Scan(const std::string& file, std::string_view root, std::uint32_t version) {
    return QSDM_XmlParser_Base::ScanXmlFileHeader(file, root, kType, version);
}

TEST(HeaderScan, BothFileVersionsWithEitherLineEnd) {
    ScratchFolder folder;
    // Both files are written again for each line end under the same names, so the second pass
    // overwrites the first.
    for (const std::string_view eol : {"\r\n", "\n"}) {
        const std::string v1 = folder.Write("v1.xml", FileHead("VORN", "1.3", eol));
        const std::string v2 = folder.Write("v2.xml", FileHead("ORVI", "2.0", eol));
        EXPECT_EQ(Scan(v1, "VORN", 0x0103), 0);
        EXPECT_EQ(Scan(v2, "ORVI", 0x0200), 0);
        // A wrong root is expected to give -201 even though the version would fit the other file.
        EXPECT_EQ(Scan(v1, "ORVI", 0x0200), -201);
        EXPECT_EQ(Scan(v2, "VORN", 0x0103), -201);
        EXPECT_EQ(Scan(v1, "VORN", 0x0200), -207) << "the version must be equal";
    }
}

TEST(HeaderScan, Verdicts) {
    ScratchFolder folder;
    struct Case {
        const char* name;
        std::string content;
        int expected;
    };
    const std::string decl = "<?xml version=\"1.0\"?>\n";
    const Case cases[] = {
        {"empty file", "", 0},
        {"ends before a verdict", decl + "<VORN>\n", 0},
        {"older version", FileHead("VORN", "1.2", "\n"), -207},
        {"unreadable version", FileHead("VORN", "x.y", "\n"), -207},
        {"root after 16 characters", decl + "                <VORN>\n", -201},
        {"declaration too far right", "            <?xml version=\"1.0\"?>\n<VORN>\n", -200},
        {"no declaration", "<VORN>\n", -200},
        {"another type", decl + "<VORN>\n<document-type>Reader Profile File</document-type>\n",
         -209},
        {"type and version on one line",
         decl + "<VORN>\n<document-type>" + std::string(kType) +
             "</document-type><document-version>9.9</document-version>\n"
             "<document-version>1.3</document-version>\n",
         0},
        {"150 lines without verdict", decl + "<VORN>\n" + std::string(148, '\n') + "x\n", -200},
        {"empty lines count too", decl + "<VORN>\n" + std::string(150, '\n'), -200},
    };
    // Every case overwrites case.xml, and the case name is printed on a failure.
    for (const Case& c : cases) {
        EXPECT_EQ(Scan(folder.Write("case.xml", c.content), "VORN", 0x0103), c.expected) << c.name;
    }
}

TEST(HeaderScan, LongLinesCountAsSeveralLines) {
    ScratchFolder folder;
    const std::string decl = "<?xml version=\"1.0\"?>\n<VORN>\n";
    const std::string tail = "<document-type>" + std::string(kType) +
                             "</document-type>\n<document-version>1.3</document-version>\n";
    // 10 pieces of 65534 characters fit into the 150 lines, 150 pieces do not.
    EXPECT_EQ(Scan(folder.Write("ten.xml", decl + std::string(65534 * 10, 'x') + "\n" + tail),
                   "VORN", 0x0103),
              0);
    // The 150 pieces alone push the document-type line past the limit, so the tail is never
    // reached.
    EXPECT_EQ(Scan(folder.Write("many.xml", decl + std::string(65534 * 150, 'x') + "\n" + tail),
                   "VORN", 0x0103),
              -200);
}

// An empty path and a missing file give different codes, and neither needs a scratch folder.
TEST(HeaderScan, FileProblems) {
    EXPECT_EQ(Scan("", "VORN", 0x0103), -121);
    EXPECT_EQ(Scan("/nonexistent/file.vorn.fw.xml", "VORN", 0x0103), -129);
}

}  // namespace
