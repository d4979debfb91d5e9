// The reader protocol library's log and last-frame texts: switched and levelled by their
// parameters, and never showing the key material of the key commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "reader/qstcp.h"
#include "tests/maker/sim_fixture.h"

namespace {

// Passed as the bus address of each command; it shows as the second byte of every sent frame, as
// in "10 FF AE".
constexpr unsigned char kAnyBus = 0xFF;

TEST(ProtocolLog, RecordsFramesWithKeysMasked) {
    vorn_test::TempFolder folder;
    auto options = vorn_test::TcpOptions();
    // Distinct key bytes, so the log can be searched for "11 22 33" to show the key never reached
    // it.
    options.loginKey = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    auto simulator = vorn_test::StartSimulator(options);
    const int socket = QSTCP_Connect("127.0.0.1", simulator->endpoints().tcpPort);
    vorn_test::ReaderHandle reader(socket);
    const std::string path = folder / "qsvrx_log.txt";
    // The file name is set before "LogFile" switches logging on, because switching on opens this
    // file and fails when it cannot.
    ASSERT_EQ(QSVRX_SetReaderPara(reader, "LogFilename", path.c_str()), 0);
    ASSERT_EQ(QSVRX_SetReaderPara(reader, "LogFile", "1"), 0);

    EXPECT_EQ(QSVRX_0x52_GetBaud(reader, kAnyBus), 0);  // LOGPROT is off: nothing recorded
    ASSERT_EQ(QSVRX_SetReaderPara(reader, "LOGPROT", "1"), 0);
    ASSERT_EQ(QSVRX_0xAE_ReaderAuthent(reader, kAnyBus, 0, 2, 8, options.loginKey.data(), 0), 0);
    const std::string sent = reader.Para("SENDSTR");
    // Only the length, address and command byte stay readable; each of the 13 bytes after AE shows
    // as "**".
    EXPECT_EQ(sent, "10 FF AE ** ** ** ** ** ** ** ** ** ** ** ** **");
    char text[QSVRX_MAX_PARA_TEXT];
    ASSERT_EQ(QSVRX_GetLastSendProt(reader, text, 0), 0);
    // The same frame without spaces: its first 10 characters are 10, FF, AE and the first masked
    // byte.
    EXPECT_EQ(std::string(text).substr(0, 10), "10FFAE****");
    EXPECT_EQ(reader.Para("RECSTR").substr(0, 11), "06 00 AE 00");
    // At level 0 the 0x52 call below leaves no TX line, as the last check shows.
    ASSERT_EQ(QSVRX_SetReaderPara(reader, "LogLevel", "0"), 0);
    EXPECT_EQ(QSVRX_0x52_GetBaud(reader, kAnyBus), 0);
    ASSERT_EQ(QSVRX_SetReaderPara(reader, "LogFile", "0"), 0);
    QSTCP_DisConnect(socket);

    // Closed with "LogFile" "0", so that it can be moved away.
    const std::string kept = folder / "QSVRX_LogFile_run.txt";
    std::filesystem::rename(path, kept);
    const std::string log = vorn_test::ReadFile(kept);
    EXPECT_EQ(log.find("11 22 33"), std::string::npos) << log;
    EXPECT_NE(log.find("TX 10 FF AE ** **"), std::string::npos) << log;
    EXPECT_NE(log.find("0xAE: status 0x00: OK"), std::string::npos) << log;
    EXPECT_NE(log.find("0x52: status 0x00"), std::string::npos) << log;
    EXPECT_EQ(log.find("TX 05 FF 52"), std::string::npos) << log;  // neither before nor at level 0
}

TEST(ProtocolLog, RefusesAFileItCannotOpen) {
    vorn_test::ReaderHandle reader;
    vorn_test::TempFolder folder;
    ASSERT_EQ(QSVRX_SetReaderPara(reader, "LogFilename", (folder / "no/such/folder").c_str()), 0);
    // The name was taken, but opening fails, so logging stays off and "LogFile" reads back as "0".
    EXPECT_EQ(QSVRX_SetReaderPara(reader, "LogFile", "1"), QSVRX_ERR_LOG_FILE);
    EXPECT_EQ(reader.Para("LogFile"), "0");
}

}  // namespace
