// The header-only read steps over data elements without reading them: long data texts,
// texts on many lines, and data lengths that do not tell the truth must all end in a correct
// read (or an error), never in elements lost behind the data.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "datamodel/error_codes.h"
#include "tests/xml/firmware_file_fixture.h"
#include "xml/file_handle.h"
#include "xml/line_reader.h"

namespace fwtest {
namespace {

class HeaderOnlyRead : public FirmwareFileTest {
protected:
    // Everything but the images of TypicalFile(format) was read.
    void ExpectCompleteRecords() {
        EXPECT_EQ(holder_.UpdateList(), (std::vector<std::uint32_t>{2, 3}));
        ASSERT_EQ(holder_.Parts().size(), 2u);
        const FwUpdControllerPart& acc = *holder_.Parts().find(3)->second;
        EXPECT_TRUE(acc.hasPartitions);
        EXPECT_EQ(acc.partitionChecksum.size(), 2u);
        EXPECT_EQ(acc.partitionDataLength.size(), 2u);
        EXPECT_EQ(holder_.ReaderRecord().optionalItems.size(), 2u);
    }
};

TEST_F(HeaderOnlyRead, LongDataOnOneLineIsSteppedOver) {
    GenFile file = TypicalFile(2);
    file.controllers[0].data = PatternBytes(300000, 6);
    ASSERT_EQ(ReadText(GenerateFirmwareFile(file), ReadKind::kHeaderOnly), 0);
    ExpectCompleteRecords();
    EXPECT_TRUE(holder_.Parts().find(2)->second->data.empty());
}

TEST_F(HeaderOnlyRead, DataLengthsThatLieStillReadEveryElement) {
    const std::uint32_t trueLength = 4 * (200000 / 3 + 1);
    for (const std::uint32_t claimed :
         {trueLength + 1000, trueLength - 1000, trueLength + 2, 70000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(claimed);
        GenFile file = TypicalFile(1);
        file.controllers[0].data = PatternBytes(200000, 7);
        file.controllers[0].dataLength = claimed;  // the checksum covers the claim
        ASSERT_EQ(ReadText(GenerateFirmwareFile(file), ReadKind::kHeaderOnly), 0);
        ExpectCompleteRecords();
        EXPECT_EQ(holder_.Parts().find(2)->second->dataLength, claimed);
    }
}

TEST_F(HeaderOnlyRead, DataLengthBeyond64BitsIsNoProblem) {
    GenFile file = TypicalFile(1);
    file.controllers[0].data = PatternBytes(100000, 8);
    const std::string text = ReplaceOnce(
        GenerateFirmwareFile(file),
        "<data-length>" + std::to_string(ReferenceBase64(file.controllers[0].data).size()),
        "<data-length>99999999999999999999999");
    ASSERT_EQ(ReadText(text, ReadKind::kHeaderOnly, false), 0);
    ExpectCompleteRecords();
}

TEST_F(HeaderOnlyRead, WrappedLongDataIsReadThrough) {
    GenFile file = TypicalFile(2);
    file.controllers[0].data = PatternBytes(120000, 9);
    file.base64LineLength = 64;
    ASSERT_EQ(ReadText(GenerateFirmwareFile(file), ReadKind::kHeaderOnly), 0);
    ExpectCompleteRecords();
}

TEST_F(HeaderOnlyRead, EndTagCutBetweenTwoPiecesOfALongLineIsFound) {
    // "<data>" and 65524 characters put "</data>" across the 65534th character of the line.
    GenFile file = TypicalFile(1);
    file.controllers[0].data = PatternBytes(65524 / 4 * 3, 10);
    ASSERT_EQ(ReferenceBase64(file.controllers[0].data).size(), 65524u);
    ASSERT_EQ(ReadText(GenerateFirmwareFile(file), ReadKind::kHeaderOnly), 0);
    ExpectCompleteRecords();
}

TEST_F(HeaderOnlyRead, IndentedDataLinesAreSteppedOverToo) {
    std::string text = GenerateFirmwareFile(TypicalFile(1));
    for (std::size_t pos = text.find("\n<data"); pos != std::string::npos;
         pos = text.find("\n<data", pos + 3)) {
        text.insert(pos + 1, "  ");
    }
    ASSERT_EQ(ReadText(text, ReadKind::kHeaderOnly), 0);
    ExpectCompleteRecords();
}

TEST_F(HeaderOnlyRead, MoreThan150LinesAreRefusedButTheWholeReadTakesThem) {
    GenFile file = TypicalFile(1);
    file.optionalItems.assign(150, "note");
    const std::string text = GenerateFirmwareFile(file);
    EXPECT_EQ(ReadText(text, ReadKind::kHeaderOnly), kXmlErrNotXmlDocument);
    EXPECT_EQ(ReadText(text, ReadKind::kWhole), 0);
}

TEST_F(HeaderOnlyRead, FilesAbove64MiBAreRefusedBeforeReading) {
    const std::string path = WriteFile("huge.vorn.fw.xml", GenerateFirmwareFile(TypicalFile(1)));
    std::filesystem::resize_file(path, 64ull * 1024 * 1024 + 1);  // sparse: no real writing
    EXPECT_EQ(Read(path, ReadKind::kHeaderOnly), kQsdmErrFileRead);
    EXPECT_EQ(Read(path, ReadKind::kWhole), kQsdmErrFileRead);
    EXPECT_EQ(Parser().GetLastError(), kQsdmErrFileRead);
}

TEST_F(HeaderOnlyRead, LineReaderCountsRawBytesAndJumpsInAndBeyondItsBuffer) {
    const std::string text = "ab\r\ncd\n" + std::string(200000, 'x') + "</data>\r\nend\n";
    const FileHandle file = OpenFileHandle(WriteFile("lines.txt", text), "rb");
    LineReader reader(file.get());
    std::string line;
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, "ab\n");
    EXPECT_EQ(reader.Position(), 4u);
    const std::uint64_t end = text.find("</data>");
    ASSERT_TRUE(reader.Seek(end - 1));  // beyond the buffer
    EXPECT_FALSE(reader.TakeIf("</data>"));
    EXPECT_EQ(reader.Position(), end - 1);
    ASSERT_TRUE(reader.Seek(end));
    EXPECT_TRUE(reader.TakeIf("</data>"));
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, "\n");
    ASSERT_TRUE(reader.Seek(4));  // back again
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, "cd\n");
    ASSERT_TRUE(reader.Seek(text.size() + 10));  // past the end: nothing to take
    EXPECT_FALSE(reader.TakeIf("x"));
    EXPECT_FALSE(reader.ReadLine(line));
    EXPECT_FALSE(reader.Failed());
}

// Lines as the reader hands them out: CR LF split by the end of the 64 KiB buffer, a lone CR
// kept, a line beyond kMaxLine cut into pieces, and a last line without its line feed.
TEST_F(HeaderOnlyRead, LineReaderEndsLinesAcrossItsBufferAndAtTheLimit) {
    // The CR of the second line is the buffer's last byte, its LF the next buffer's first.
    const std::string first(64 * 1024 - 3, 'a');
    const std::string longLine(LineReader::kMaxLine + 5, 'b');
    const std::string text = "x\n" + first + "\r\n" + "c\rd\n" + longLine + "\r\n" + "end";
    const FileHandle file = OpenFileHandle(WriteFile("lines.txt", text), "rb");
    LineReader reader(file.get());
    std::vector<std::string> lines;
    for (std::string line; reader.ReadLine(line);) {
        lines.push_back(line);
    }
    const std::vector<std::string> expected = {
        "x\n", first + "\n", "c\rd\n", longLine.substr(0, LineReader::kMaxLine), "bbbbb\n", "end"};
    EXPECT_EQ(lines, expected);
    EXPECT_FALSE(reader.Failed());
}

}  // namespace
}  // namespace fwtest
