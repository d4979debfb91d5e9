// The engine's logs: the update log's name, header and lines for each kind of port, and the
// library logs switched on, deleted and kept through the maker's libraries.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/file_ops.h"
#include "reader/qscom.h"
#include "reader/qsvrx.h"
#include "reader/reader_info_report.h"
#include "sim/simulator.h"
#include "tests/fwupdate/pseudo_terminal.h"
#include "tests/fwupdate/test_engine.h"
#include "tests/platform/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// `pattern` with each '#' standing for one decimal digit.
bool MatchesDigitPattern(const std::string& text, const std::string& pattern) {
    // A length mismatch fails at once, so each '#' matches exactly one character; for example,
    // "_D031819" against "_D######" passes this check with 8 characters on each side.
    if (text.size() != pattern.size()) {
        return false;
    }
    for (std::size_t index = 0; index < text.size(); ++index) {
        const bool digit = text[index] >= '0' && text[index] <= '9';
        // Where the pattern has '#', only '0' to '9' pass; any other pattern character must be
        // equal. For example, "_D0318a9" against "_D######" fails at 'a'.
        if (pattern[index] == '#' ? !digit : text[index] != pattern[index]) {
            return false;
        }
    }
    return true;
}

// These are used only as portHandle values, next to 0, in the loop that expects no serial log to
// be switched on, kept or deleted.
constexpr int kUsbHandle = 0x10000003;
constexpr int kTcpHandle = 0x20000004;

// Page 0x00 of an RV KDR14.xx (type 83) with firmware 1.2.3.
constexpr std::uint8_t kPageZero[kReaderInfoPageSize] = {1, 2, 3, 0, 83};

// An engine whose reader is connected to serial port 3, a pseudo-terminal.
class UpdateLog : public testing::Test {
protected:
    // Port 3 reappears as "SERIAL3" in the run suffix and as "COM 3" in the header's port line.
    static constexpr int kPortNumber = 3;

    // The stored page 0x00 gives the reader type whose name ("RV KDR14.xx") goes into both the log
    // name and the header. The firmware path is what the header's File line shows.
    UpdateLog() : terminal_(kPortNumber) {
        engine_.startMode = FWUPD_MODE_WIZARD;
        engine_.logDirectory = folder_.Path();
        engine_.firmwarePath = "/fw/reader.vorn.fw.xml";
        engine_.Reader().StoreReaderInfo(0x00, kPageZero);
    }
    void SetUp() override {
        // An assertion in SetUp ends the test, so no test body runs without an open
        // pseudo-terminal and a serial connection that returned 0.
        ASSERT_TRUE(terminal_.IsOpen());
        ASSERT_EQ(engine_.Reader().ConnectSerial(kPortNumber), 0);
    }
    // TearDown runs even after a failed assertion in the body, so the port is released before the
    // members are destroyed.
    void TearDown() override { engine_.Reader().Disconnect(); }

    // Members are built in declaration order and destroyed in reverse, so the pseudo-terminal
    // exists before the engine and outlives it.
    const fixture::PseudoTerminal terminal_;
    TempFolder folder_;
    fixture::TestEngine engine_;
};

TEST_F(UpdateLog, IsNamedByTheRunAndStartsWithItsHeader) {
    ASSERT_EQ(engine_.PrepareUpdateLog(), 0);
    // The suffix holds the reader type name, then 'D' and 'T' each followed by exactly six digits,
    // then "SERIAL" and the port number.
    EXPECT_TRUE(MatchesDigitPattern(engine_.runSuffix, "_RV KDR14.xx_D######_T######_SERIAL3.txt"))
        << engine_.runSuffix;
    EXPECT_EQ(engine_.updateLogPath, folder_.File("FwUpdLogFile" + engine_.runSuffix));
    const std::string log = platform::ReadFileContents(engine_.updateLogPath);
    // rfind with position 0 finds only a match at the very start, so the header must open the file
    // with the '#' row and the version line.
    EXPECT_EQ(log.rfind("########################################\r\n"
                        "#### FlashWizard Ver. 08.02.00\r\n",
                        0),
              0u);
    // The three lines must follow each other directly, each as tab, colon, tab and CRLF; the
    // serial port is shown with bus address 255.
    EXPECT_NE(log.find("#### Reader\t:\tRV KDR14.xx\r\n#### Port\t:\tCOM 3 with busaddress "
                       "255\r\n#### File\t:\t/fw/reader.vorn.fw.xml\r\n"),
              std::string::npos);
    std::string report;
    // The report is built from the same reader object with page argument 0xFF. Its "01.02.03"
    // comes from the bytes 1, 2, 3 of kPageZero, each written as two digits.
    QsdmVrxReport_ReaderInfo(&engine_.Reader()).ReportPage(0xFF, report);
    ASSERT_NE(report.find("01.02.03"), std::string::npos) << report;
    // The log must contain this report verbatim, right after the "Reader Info" line.
    EXPECT_NE(log.find("#### Reader Info\r\n" + report), std::string::npos);
}

TEST(UpdateLogOnTheNetwork, NamesOverUsbAndTcp) {
    const TempFolder folder;
    // The environment variable and the simulator's usbBus name the same temp folder.
    setenv("VORN_USB_BUS", folder.Path().c_str(), 1);
    sim::SimOptions options;
    options.tcp = true;
    options.usbBus = folder.Path();
    options.deviceId = 0x1A2B;
    sim::Simulator simulator(options);
    // Start returns an empty string when it succeeds; any other text fails the test here.
    ASSERT_EQ(simulator.Start(), "");
    fixture::TestEngine engine;
    engine.startMode = FWUPD_MODE_WIZARD;
    engine.logDirectory = folder.Path();
    engine.Reader().StoreReaderInfo(0x00, kPageZero);

    ASSERT_EQ(engine.Reader().ConnectUsb(0x1A2B), 0);
    ASSERT_EQ(engine.PrepareUpdateLog(), 0);
    // The USB id is written as eight uppercase hex digits: 0x1A2B becomes "00001A2B". The header
    // adds the decimal value, 1*4096 + 10*256 + 2*16 + 11 = 6699.
    EXPECT_TRUE(engine.runSuffix.ends_with("_USB00001A2B.txt")) << engine.runSuffix;
    EXPECT_NE(platform::ReadFileContents(engine.updateLogPath)
                  .find("#### Port\t:\tUSB with serial number 00001A2B (6699)\r\n"),
              std::string::npos);
    // The same engine is disconnected and then connected again over TCP, so the second
    // PrepareUpdateLog has to build a new suffix for the new port.
    engine.Reader().Disconnect();

    const int port = simulator.endpoints().tcpPort;
    ASSERT_EQ(engine.Reader().ConnectTcp("127.0.0.1", port), 0);
    ASSERT_EQ(engine.PrepareUpdateLog(), 0);
    // The suffix carries only the host address; the header line below also carries the port number
    // that the simulator chose.
    EXPECT_TRUE(engine.runSuffix.ends_with("_TCP127.0.0.1.txt")) << engine.runSuffix;
    EXPECT_NE(platform::ReadFileContents(engine.updateLogPath)
                  .find("TCP/IP with host address 127.0.0.1 and port number " +
                        std::to_string(port) + "\r\n"),
              std::string::npos);
    engine.Reader().Disconnect();
    unsetenv("VORN_USB_BUS");
}

TEST_F(UpdateLog, AModelNameWithASlashStaysInTheLogDirectory) {
    // Type 130's name contains a '/'. The log must still land directly in the log directory, not
    // in a subfolder made from the name, while the header keeps the slash.
    engine_.Reader().SetReaderType(130);
    ASSERT_STREQ(engine_.Reader().GetReaderTypeName(), "RV VRX.YOC.U45/27-GA");
    ASSERT_EQ(engine_.PrepareUpdateLog(), 0);
    EXPECT_EQ(fs::path(engine_.updateLogPath).parent_path(), fs::path(folder_.Path()));
    EXPECT_TRUE(fs::exists(engine_.updateLogPath));
    EXPECT_NE(platform::ReadFileContents(engine_.updateLogPath)
                  .find("#### Reader\t:\tRV VRX.YOC.U45/27-GA\r\n"),
              std::string::npos);
}

TEST_F(UpdateLog, ACallerOutsideTheWizardMayNameIt) {
    // Outside the wizard, an updateLogPath set beforehand is kept as a name and placed under
    // logDirectory.
    engine_.startMode = FWUPD_MODE_CALLBACK;
    engine_.updateLogPath = "my-update.txt";
    ASSERT_EQ(engine_.PrepareUpdateLog(), 0);
    EXPECT_EQ(engine_.updateLogPath, folder_.File("my-update.txt"));
}

TEST_F(UpdateLog, ALogDirectoryOf256CharactersIsIgnored) {
    // The working directory becomes the temp folder, so a bare file name ends up there and
    // fs::exists can find it through folder_.File.
    const fixture::WorkingDirectoryScope workingDirectory(folder_.Path());
    engine_.logDirectory = folder_.Path() + "/" + std::string(256, 'd');
    // Cut to exactly 256 characters. At this length the directory is dropped, and both the update
    // log and the protocol log get bare file names.
    engine_.logDirectory.resize(256);
    ASSERT_EQ(engine_.PrepareUpdateLog(), 0);
    EXPECT_EQ(engine_.updateLogPath, "FwUpdLogFile" + engine_.runSuffix);
    EXPECT_TRUE(fs::exists(folder_.File(engine_.updateLogPath)));
    engine_.EnableProtocolLog();
    EXPECT_EQ(engine_.protocolLogPath, "qsvrx_log.txt");

    // At 255 characters the directory is used again, which puts the limit between 255 and 256. The
    // directory does not exist, and only the path string is checked.
    engine_.logDirectory.resize(255);
    engine_.EnableProtocolLog();
    EXPECT_EQ(engine_.protocolLogPath, engine_.logDirectory + "/qsvrx_log.txt");
}

TEST_F(UpdateLog, CannotBeCreatedInAMissingFolder) {
    engine_.logDirectory = folder_.File("missing");
    // A missing folder makes PrepareUpdateLog return -129, yet updateLogPath is still set to the
    // path it tried.
    EXPECT_EQ(engine_.PrepareUpdateLog(), -129);
    EXPECT_EQ(engine_.updateLogPath, folder_.File("missing/FwUpdLogFile" + engine_.runSuffix));
}

TEST_F(UpdateLog, WithoutUpdateLogOnlyTheSuffixIsBuilt) {
    // With noUpdateLog, only the suffix is built: the path stays empty and the folder stays empty.
    engine_.noUpdateLog = true;
    ASSERT_EQ(engine_.PrepareUpdateLog(), 0);
    EXPECT_FALSE(engine_.runSuffix.empty());
    EXPECT_TRUE(engine_.updateLogPath.empty());
    EXPECT_TRUE(fs::is_empty(folder_.Path()));
}

TEST_F(UpdateLog, LinesEndInCrLfAndCallersTextsStayAsTheyAre) {
    ASSERT_EQ(engine_.PrepareUpdateLog(), 0);
    // The header's size is taken here, so the comparison below looks only at what is appended
    // after the header.
    const std::size_t headerSize = platform::ReadFileContents(engine_.updateLogPath).size();
    // A step header first reported and then logged without a line end, its outcome with one.
    char step[] = "1. Step: Start Flash Loader...";
    engine_.ReportProgress(step, false, FWUPD_REPORT_PROGRESS);
    // With false, no line end is written, so the step text and the outcome that follows join into
    // one line.
    engine_.AppendUpdateLog(step, false);
    char outcome[] = "OK";
    engine_.ReportProgress(outcome, true, FWUPD_REPORT_TEXT);
    engine_.AppendUpdateLog(outcome, true);
    // A null text adds nothing, not even a line end: the expected tail has exactly one CRLF.
    engine_.AppendUpdateLog(nullptr, true);
    // The line end is added outside the caller's array; "OK" keeps its two characters.
    EXPECT_STREQ(outcome, "OK");

    // Once cancelRequested is set, AppendUpdateLog writes nothing, so this line is missing from
    // the tail.
    engine_.cancelRequested = true;
    engine_.AppendUpdateLog("after the cancel", true);

    EXPECT_EQ(platform::ReadFileContents(engine_.updateLogPath).substr(headerSize),
              "1. Step: Start Flash Loader...OK\r\n");
}

TEST(LibraryLogs, ProtocolLogIsSwitchedOnAndKeptUnderTheRunSuffix) {
    const TempFolder folder;
    fixture::TestEngine engine;
    // The reader handle exists without any connection, which is what the reader-parameter calls
    // below need.
    ASSERT_GT(engine.Reader().GetReaderHandle(), 0);
    engine.logDirectory = folder.Path();

    // EnableProtocolLog sets the flag, builds the path from logDirectory and "qsvrx_log.txt", and
    // passes the path and LogFile "1" to the reader, which creates the file.
    engine.EnableProtocolLog();
    EXPECT_TRUE(engine.settings.protocolLogActive);
    EXPECT_EQ(engine.protocolLogPath, folder.File("qsvrx_log.txt"));
    std::string value;
    ASSERT_EQ(engine.GetReaderParameter("LogFilename", value), 0);
    EXPECT_EQ(value, engine.protocolLogPath);
    ASSERT_EQ(engine.GetReaderParameter("LogFile", value), 0);
    EXPECT_EQ(value, "1");
    EXPECT_TRUE(fs::exists(engine.protocolLogPath));

    // Logging is switched off before KeepProtocolLog renames the file to "QSVRX_LogFile" plus the
    // run suffix in the log directory; the original name is gone afterwards.
    engine.SetReaderParameter("LogFile", "0");
    engine.runSuffix = "_RV KDR14.xx_D031819_T140509_SERIAL3.txt";
    engine.KeepProtocolLog();
    EXPECT_FALSE(fs::exists(engine.protocolLogPath));
    EXPECT_TRUE(fs::exists(folder.File("QSVRX_LogFile" + engine.runSuffix)));
}

TEST(LibraryLogs, SerialLogIsLeftAloneOnOtherPorts) {
    const TempFolder folder;
    const fixture::WorkingDirectoryScope workingDirectory(folder.Path());
    // Each handle gets a fresh engine. None of the three calls may set the flag, fill the path or
    // create a file in the working directory.
    for (const int handle : {0, kUsbHandle, kTcpHandle}) {
        fixture::TestEngine engine;
        engine.Reader().portHandle = handle;
        engine.runSuffix = "_R.txt";
        engine.EnablePortLog();
        engine.KeepPortLog();
        engine.DeletePortLog();
        EXPECT_FALSE(engine.settings.portLogActive) << handle;
        EXPECT_TRUE(engine.portLogPath.empty()) << handle;
    }
    EXPECT_TRUE(fs::is_empty(folder.Path()));
}

TEST(LibraryLogs, SerialLogIsSwitchedOnKeptAndDeleted) {
    constexpr int kPortNumber = 201;
    const fixture::PseudoTerminal terminal(kPortNumber);
    ASSERT_TRUE(terminal.IsOpen());
    const TempFolder folder;
    const fixture::WorkingDirectoryScope workingDirectory(folder.Path());
    fixture::TestEngine engine;
    ASSERT_EQ(engine.Reader().ConnectSerial(kPortNumber), 0);
    const int portHandle = engine.Reader().GetPortHandle();
    // The level must be set in the settings before EnablePortLog, which passes it on as LogLevel
    // "2".
    engine.settings.portLogLevel = 2;

    engine.EnablePortLog();
    EXPECT_TRUE(engine.settings.portLogActive);
    char value[QSCOM_MAX_TEXT] = {};
    ASSERT_EQ(QSCOM_GetPortPara(portHandle, "LogFile", value), 0);
    EXPECT_STREQ(value, "1");
    ASSERT_EQ(QSCOM_GetPortPara(portHandle, "LogLevel", value), 0);
    EXPECT_STREQ(value, "2");
    // This is the file name under which the library writes in the working directory while logging
    // is on.
    const std::string writingName = "QSCOM_LogFile_V03.04.00_COM201.txt";
    EXPECT_TRUE(fs::exists(writingName));

    QSCOM_SetPortPara(portHandle, "LogFile", "0");
    engine.runSuffix = "_RV KDR14.xx_D031819_T140509_SERIAL201.txt";
    // Keeping takes the name up to the version and appends the run suffix, so "_COM201.txt" is
    // replaced by "_RV KDR14.xx_..._SERIAL201.txt".
    engine.KeepPortLog();
    EXPECT_EQ(engine.portLogPath, "QSCOM_LogFile_V03.04.00" + engine.runSuffix);
    EXPECT_TRUE(fs::exists(engine.portLogPath));
    EXPECT_FALSE(fs::exists(writingName));

    // Switching on and off again creates a fresh writing file, which DeletePortLog must then
    // remove.
    QSCOM_SetPortPara(portHandle, "LogFile", "1");
    QSCOM_SetPortPara(portHandle, "LogFile", "0");
    ASSERT_TRUE(fs::exists(writingName));
    engine.DeletePortLog();
    EXPECT_FALSE(fs::exists(writingName));
    engine.Reader().Disconnect();
}

}  // namespace
