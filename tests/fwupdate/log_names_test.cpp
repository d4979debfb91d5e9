// Names of the update log and the library logs: the run suffix for each port, the names with
// and without a log directory, and names from outside that carry path separators.
#include <gtest/gtest.h>

#include <string>

#include "fwupdate/log_names.h"

namespace {

// Builds the fixed time the suffix and date tests expect. tm_year counts from 1900, so 119 is
// 2019, and tm_mon counts from 0, so 2 is March. Together these give D031819 and T140509 in the
// suffixes, and "03/18/19" in LogDateText.
std::tm March18th2019At140509() {
    std::tm time{};
    time.tm_year = 119;
    time.tm_mon = 2;
    time.tm_mday = 18;
    time.tm_hour = 14;
    time.tm_min = 5;
    time.tm_sec = 9;
    return time;
}

// Each row gives a port kind, its text, the expected suffix and a repeat count. An empty serial
// port text becomes SERIALXX. A kNone row drops the port part, whatever text it carries. A nonzero
// repeat adds "_" and the count before ".txt", so repeat 2 on SERIAL3 ends in "_SERIAL3_2.txt".
// Rows that omit repeat take its default 0, which adds nothing.
TEST(RunSuffix, NamesReaderDateTimeAndPort) {
    const struct {
        PortHandleKind port;
        const char* portText;
        const char* suffix;
        int repeat = 0;
    } cases[] = {
        {PortHandleKind::kSerial, "3", "_RV KDR14.xx_D031819_T140509_SERIAL3.txt"},
        {PortHandleKind::kSerial, "", "_RV KDR14.xx_D031819_T140509_SERIALXX.txt"},
        {PortHandleKind::kUsb, "1A2B", "_RV KDR14.xx_D031819_T140509_USB1A2B.txt"},
        {PortHandleKind::kTcp, "192.168.10.10",
         "_RV KDR14.xx_D031819_T140509_TCP192.168.10.10.txt"},
        {PortHandleKind::kNone, "ignored", "_RV KDR14.xx_D031819_T140509.txt"},
        // A later run of the same second whose names are taken.
        {PortHandleKind::kSerial, "3", "_RV KDR14.xx_D031819_T140509_SERIAL3_2.txt", 2},
        {PortHandleKind::kNone, "", "_RV KDR14.xx_D031819_T140509_17.txt", 17},
    };
    for (const auto& test : cases) {
        const RunSuffixParts parts{"RV KDR14.xx", March18th2019At140509(), test.port, test.portText,
                                   test.repeat};
        // Streaming the port text tags a failure with the row it came from.
        EXPECT_EQ(BuildRunSuffix(parts), test.suffix) << test.portText;
    }
}

// Separators are dropped from both outside texts. The '/' in "U45/27" goes, leaving "U4527". The
// port text "../..\\etc" loses each '/' and '\\', leaving "....etc".
TEST(RunSuffix, DropsPathSeparatorsOfOutsideTexts) {
    const RunSuffixParts parts{"RV VRX.YOC.U45/27-GA", March18th2019At140509(),
                               PortHandleKind::kTcp, "../..\\etc"};
    const std::string suffix = BuildRunSuffix(parts);
    EXPECT_EQ(suffix, "_RV VRX.YOC.U4527-GA_D031819_T140509_TCP....etc.txt");
    EXPECT_EQ(suffix.find('/'), std::string::npos);
    // The length 7 keeps the embedded NUL in the string. FileNamePart drops '/', '\\' and '\0',
    // which leaves "abcd".
    EXPECT_EQ(FileNamePart(std::string("a/b\\c\0d", 7)), "abcd");
}

// An empty directory gives the bare file name. A directory with or without a trailing '/' is
// joined with exactly one separator. A given name "mylog" still takes the suffix, while
// "mylog.txt" is used exactly as given.
TEST(LogNames, FollowTheLogDirectory) {
    const std::string suffix = "_R_D010203_T040506_USB1.txt";
    EXPECT_EQ(UpdateLogName("", suffix), "FwUpdLogFile" + suffix);
    EXPECT_EQ(UpdateLogName("/var/log/fw", suffix), "/var/log/fw/FwUpdLogFile" + suffix);
    EXPECT_EQ(UpdateLogName("", suffix, "mylog"), "mylog" + suffix);
    EXPECT_EQ(UpdateLogName("/var/log/fw/", suffix, "mylog.txt"), "/var/log/fw/mylog.txt");

    // The protocol log is written under a fixed name and kept under a name that carries the run
    // suffix. Both follow the directory.
    EXPECT_EQ(ProtocolLogWritingName(""), "qsvrx_log.txt");
    EXPECT_EQ(ProtocolLogWritingName("logs"), "logs/qsvrx_log.txt");
    EXPECT_EQ(ProtocolLogKeptName("", suffix), "QSVRX_LogFile" + suffix);
    EXPECT_EQ(ProtocolLogKeptName("logs", suffix), "logs/QSVRX_LogFile" + suffix);
}

// The serial log's name is built from the version and the port text. An empty port becomes COMXX,
// and '/' is dropped from both parts, so "03/04" becomes "0304".
TEST(LogNames, SerialLogIsNamedByVersionAndPort) {
    EXPECT_EQ(PortLogWritingName("03.04.00", "7"), "QSCOM_LogFile_V03.04.00_COM7.txt");
    EXPECT_EQ(PortLogWritingName("03.04.00", ""), "QSCOM_LogFile_V03.04.00_COMXX.txt");
    EXPECT_EQ(PortLogWritingName("03/04", "1/2"), "QSCOM_LogFile_V0304_COM12.txt");
    EXPECT_EQ(PortLogKeptName("03.04.00", "_R_D010203_T040506_SERIAL7.txt"),
              "QSCOM_LogFile_V03.04.00_R_D010203_T040506_SERIAL7.txt");
}

// Each field has two digits, and the year is given modulo 100.
TEST(LogDateAndTime, AreTwoDigitFields) {
    EXPECT_EQ(LogDateText(March18th2019At140509()), "03/18/19");
    EXPECT_EQ(LogTimeText(March18th2019At140509()), "14:05:09");
}

}  // namespace
