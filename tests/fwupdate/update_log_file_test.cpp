// The update log: its header for each kind of port and the fixed reader lines, creating the
// file and appending to it byte for byte.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "fwupdate/update_log_file.h"
#include "platform/file_ops.h"
#include "tests/platform/temp_folder.h"

namespace {

// Builds a header for a serial port; each test copies it and changes only the fields it checks.
// Since tm_year counts from 1900 and tm_mon from zero, 119 and 2 come out as 19 and 03 in the date
// line "03/18/19".
UpdateLogHeader SerialHeader() {
    UpdateLogHeader header;
    header.localTime.tm_year = 119;
    header.localTime.tm_mon = 2;
    header.localTime.tm_mday = 18;
    header.localTime.tm_hour = 14;
    header.localTime.tm_min = 5;
    header.localTime.tm_sec = 9;
    header.readerType = 83;
    header.modelName = "RV KDR14.xx";
    header.port = PortHandleKind::kSerial;
    header.portNumber = "3";
    header.busAddress = 255;
    header.firmwarePath = "/fw/reader.vorn.fw.xml";
    header.readerInfoReport = "Page 0x00\r\n  Firmware 01.02.03\r\n";
    return header;
}

// The whole header in order: the version line between two separators, then date, time, reader,
// port and file lines. The reader-info report is copied as it stands, then a closing separator and
// one empty line.
TEST(UpdateLogHeader, HasEveryLineInOrder) {
    const std::string separator = "########################################\r\n";
    EXPECT_EQ(FormatUpdateLogHeader(SerialHeader()),
              separator + "#### FlashWizard Ver. 08.02.00\r\n" + separator +
                  "#### Date\t:\t03/18/19\r\n"
                  "#### Time\t:\t14:05:09\r\n"
                  "#### Reader\t:\tRV KDR14.xx\r\n"
                  "#### Port\t:\tCOM 3 with busaddress 255\r\n"
                  "#### File\t:\t/fw/reader.vorn.fw.xml\r\n" +
                  separator + "#### Reader Info\r\nPage 0x00\r\n  Firmware 01.02.03\r\n" +
                  separator + "\r\n");
}

// Returns text from the first match of `start` through the following "\r\n" inclusive, or an empty
// string when `start` is absent. A line the formatter leaves without its "\r\n" therefore runs on
// into the next one.
std::string LineStartingWith(const std::string& text, const std::string& start) {
    const std::size_t begin = text.find(start);
    if (begin == std::string::npos) {
        return {};
    }
    return text.substr(begin, text.find("\r\n", begin) + 2 - begin);
}

// One header is reused, so each step sets only the fields its port kind reads. An empty port
// number turns into "XX".
TEST(UpdateLogHeader, PortLineForEachKindOfPort) {
    UpdateLogHeader header = SerialHeader();
    header.portNumber.clear();
    EXPECT_EQ(LineStartingWith(FormatUpdateLogHeader(header), "#### Port"),
              "#### Port\t:\tCOM XX with busaddress 255\r\n");

    // The expected text shows the device id both as given and as 6699, which is hex 1A2B (4096 +
    // 2560 + 32 + 11).
    header.port = PortHandleKind::kUsb;
    header.usbDeviceId = "1A2B";
    EXPECT_EQ(LineStartingWith(FormatUpdateLogHeader(header), "#### Port"),
              "#### Port\t:\tUSB with serial number 1A2B (6699)\r\n");

    // The TCP line reuses portNumber, here set to the network port.
    header.port = PortHandleKind::kTcp;
    header.hostAddress = "192.168.10.10";
    header.portNumber = "10001";
    EXPECT_EQ(LineStartingWith(FormatUpdateLogHeader(header), "#### Port"),
              "#### Port\t:\tTCP/IP with host address 192.168.10.10 and port number 10001\r\n");

    // A port of no known kind leaves the line open, so the file line follows on it.
    header.port = PortHandleKind::kNone;
    EXPECT_EQ(LineStartingWith(FormatUpdateLogHeader(header), "#### Port"),
              "#### Port\t:\t#### File\t:\t/fw/reader.vorn.fw.xml\r\n");
}

// Only readerType changes while modelName stays "RV KDR14.xx", so each expected line comes from
// the type code alone.
TEST(UpdateLogHeader, SomeReaderTypesHaveFixedReaderLines) {
    const struct {
        unsigned readerType;
        const char* line;
    } cases[] = {
        {11, "#### Reader\t:\tRV VRX.ZUF\r\n"},
        {12, "#### Reader\t:\tRV VRX.NYPO\r\n"},
        {32, "#### Reader\t:\tRV RV VRX.P07.P3-B-DM\r\n"},
        {83, "#### Reader\t:\tRV KDR14.xx\r\n"},
    };
    for (const auto& test : cases) {
        UpdateLogHeader header = SerialHeader();
        header.readerType = test.readerType;
        EXPECT_EQ(LineStartingWith(FormatUpdateLogHeader(header), "#### Reader\t"), test.line);
    }
}

// The second Create on the same path must drop what the first wrote. The last Append carries a
// bare "\n" and a NUL byte, built with an explicit length of 10 so the NUL is kept. The expected
// total is 8 + 10 + 10 = 28 bytes.
TEST(UpdateLogFile, CreateTruncatesAndAppendAddsBytesAsTheyAre) {
    const TempFolder folder;
    const std::string path = folder.File("FwUpdLogFile.txt");
    UpdateLogWriter writer;
    ASSERT_EQ(writer.Create(path, "old contents that must go"), 0);
    ASSERT_EQ(writer.Create(path, "header\r\n"), 0);
    writer.Append(path, "line one\r\n");
    writer.Append(path, std::string("no end \n\0x", 10));
    EXPECT_EQ(platform::ReadFileContents(path),
              std::string("header\r\nline one\r\nno end \n\0x", 28));
}

// When the folder is missing, Create reports -129, while Append reports nothing and must create
// neither the file nor the folder.
TEST(UpdateLogFile, MissingFolderFailsCreateAndIsIgnoredByAppend) {
    const TempFolder folder;
    const std::string path = folder.File("missing/FwUpdLogFile.txt");
    UpdateLogWriter writer;
    EXPECT_EQ(writer.Create(path, "header"), -129);
    writer.Append(path, "text");
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The file stays open between lines, yet a reader of the file sees every line as soon as the
// append returns.
TEST(UpdateLogFile, EveryLineIsInTheFileWhenAppendReturns) {
    const TempFolder folder;
    const std::string path = folder.File("FwUpdLogFile.txt");
    UpdateLogWriter writer;
    ASSERT_EQ(writer.Create(path, "header\r\n"), 0);
    std::string expected = "header\r\n";
    // The header must already be readable from the file right after Create, before any Append.
    EXPECT_EQ(platform::ReadFileContents(path), expected);
    for (int line = 1; line <= 3; ++line) {
        const std::string text = "Upload Package " + std::to_string(line) + "...\r\n";
        writer.Append(path, text);
        expected += text;
        EXPECT_EQ(platform::ReadFileContents(path), expected);
    }
}

TEST(UpdateLogFile, ACrashOfTheWriterLosesNoLine) {
    const TempFolder folder;
    const std::string path = folder.File("FwUpdLogFile.txt");
    // EXPECT_EXIT runs the block in a child process. SIGKILL ends it without destructors or buffer
    // flushes, so the parent sees only bytes that each Append had already written; the empty
    // pattern accepts any stderr output.
    EXPECT_EXIT(
        {
            UpdateLogWriter writer;
            writer.Create(path, "header\r\n");
            writer.Append(path, "line one\r\n");
            writer.Append(path, "line two\r\n");
            std::raise(SIGKILL);
        },
        testing::KilledBySignal(SIGKILL), "");
    EXPECT_EQ(platform::ReadFileContents(path), "header\r\nline one\r\nline two\r\n");
}

// Lines follow the name they are given: another name, or the same name after Close and the
// file's removal, is opened anew and lands in the file of that name.
TEST(UpdateLogFile, LinesGoToTheFileNamedEachTime) {
    const TempFolder folder;
    const std::string first = folder.File("first.txt");
    const std::string second = folder.File("second.txt");
    UpdateLogWriter writer;
    ASSERT_EQ(writer.Create(first, "1\r\n"), 0);
    // The second file has had no Create, so Append alone must open it.
    writer.Append(second, "to second\r\n");
    writer.Append(first, "to first\r\n");
    writer.Close();
    // Removing the file after Close means the next Append has to open a new file by name. Writing
    // through an older handle would leave the new file without "again".
    platform::RemoveFile(second);
    writer.Append(second, "again\r\n");
    EXPECT_EQ(platform::ReadFileContents(first), "1\r\nto first\r\n");
    EXPECT_EQ(platform::ReadFileContents(second), "again\r\n");
}

}  // namespace
