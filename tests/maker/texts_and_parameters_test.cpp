// Error and status texts of every library's range, versions, and the parameters of reader
// objects and ports (keys without regard to case, values checked, read-only keys).
#include <gtest/gtest.h>

#include <string>

#include "reader/qscom.h"
#include "reader/qsfu.h"
#include "reader/qstcp.h"
#include "reader/qsusb.h"
#include "tests/maker/sim_fixture.h"

namespace {

using TextFunction = int (*)(int, char*);

// Codes run downward, so the loops below count from first to last by decrementing.
struct Range {
    const char* name;
    TextFunction text;
    int first;  // the range's highest code
    int last;   // its lowest named code
};

TEST(ErrorTexts, EveryLibraryNamesEachCodeOfItsRangeAndNoOther) {
    // QSVRX's texts span -4001 down to QSVRX_ERR_IN_TASK_CALLBACK; each port library's span runs
    // from one below its base down to its base minus QS_PORT_ERR_LAST.
    const Range ranges[] = {
        {"QSVRX", QSVRX_GetErrorText, -4001, QSVRX_ERR_IN_TASK_CALLBACK},
        {"QSCOM", QSCOM_GetErrorText, QSCOM_ERROR_BASE - 1, QSCOM_ERROR_BASE - QS_PORT_ERR_LAST},
        {"QSUSB", QSUSB_GetErrorText, QSUSB_ERROR_BASE - 1, QSUSB_ERROR_BASE - QS_PORT_ERR_LAST},
        {"QSTCP", QSTCP_GetErrorText, QSTCP_ERROR_BASE - 1, QSTCP_ERROR_BASE - QS_PORT_ERR_LAST},
    };
    for (const Range& range : ranges) {
        for (int code = range.first; code >= range.last; --code) {
            char text[256] = {};
            EXPECT_EQ(range.text(code, text), 0) << code;
            // rfind with position 0 only tries a match at the start, which makes this a prefix
            // test for the library name.
            EXPECT_EQ(std::string(text).rfind(range.name, 0), 0u) << text;
            EXPECT_EQ(std::string(text).find("unknown error code"), std::string::npos) << text;
            EXPECT_LT(std::string(text).size(), 128u);
        }
        char text[256] = {};
        // One below the lowest named code falls outside the range: the call fails but still fills
        // in the unknown-code text.
        EXPECT_LT(range.text(range.last - 1, text), 0);
        EXPECT_NE(std::string(text).find("unknown error code"), std::string::npos);
        // A null buffer is refused with a negative result.
        EXPECT_LT(range.text(range.first, nullptr), 0);
    }
}

TEST(ErrorTexts, UsbLibraryNamesDriverCodes) {
    char text[256] = {};
    // Unsigned wrap: 0u - 0x1FFFFFFFu is 0xE0000001, which as an int is -536870911.
    const int smallest = static_cast<int>(0u - 0x1FFFFFFFu);
    // 0x08000FFF - 0x1FFFFFFF gives -402649088 as an int; one above it is rejected.
    const int largest = static_cast<int>(0x8000FFFu - 0x1FFFFFFFu);
    EXPECT_EQ(QSUSB_GetErrorText(smallest, text), 0);
    EXPECT_NE(std::string(text).find("driver error"), std::string::npos);
    EXPECT_EQ(QSUSB_GetErrorText(largest, text), 0);
    EXPECT_LT(QSUSB_GetErrorText(largest + 1, text), 0);
}

TEST(StatusTexts, KnownAndUnknownStatuses) {
    char text[QSVRX_MAX_ERROR_TEXT] = {};
    EXPECT_EQ(QSVRX_GetStatusText(0x00, text), 0);
    EXPECT_STREQ(text, "OK");
    EXPECT_EQ(QSVRX_GetStatusText(0x19, text), 0);
    EXPECT_NE(std::string(text).find("authentication"), std::string::npos);
    EXPECT_EQ(QSVRX_GetStatusText(0x80, text), 0);
    EXPECT_NE(std::string(text).find("advanced"), std::string::npos);
    EXPECT_EQ(QSVRX_GetStatusText(0xEE, text), 0);
    // An unknown status still returns 0, with its value in hex in the text.
    EXPECT_STREQ(text, "unknown status 0xEE");
}

TEST(Versions, AreTheMinimumsTheProgramChecks) {
    char text[256];
    QSVRX_GetDLLVersion(text);
    // These are exact strings, so any change to a library's version fails here.
    EXPECT_STREQ(text, "07.06.00");
    QSCOM_GetDLLVersion(text);
    EXPECT_STREQ(text, "03.04.00");
    QSUSB_GetDLLVersion(text);
    EXPECT_STREQ(text, "05.01.00");
    QSTCP_GetDLLVersion(text);
    EXPECT_STREQ(text, "03.01.00");
    QSFU_GetDLLVersion(text);
    EXPECT_STREQ(text, "02.02.00");
}

TEST(ReaderParameters, KeysIgnoreCaseAndValuesAreChecked) {
    vorn_test::ReaderHandle reader;
    ASSERT_GT(reader.get(), 0);
    EXPECT_EQ(reader.Para("PortHnd"), "0");
    // A new reader has no port and uses the standard frame.
    EXPECT_EQ(reader.Para("FRAMESUPPORT"), "STANDARD");
    struct Case {
        const char* key;
        const char* value;
        int result;
        const char* readBack;  // nullptr: not read back
        const char* readKey;
    };
    // Each refused set is followed by a read showing that the earlier value was kept; keys are set
    // and read in different cases, and an accepted FrameSupport value is stored upper-cased.
    const Case cases[] = {
        {"porthnd", "536870913", 0, "536870913", "PortHnd"},
        {"PortHnd", "-1", QSVRX_ERR_PARAMETER_VALUE, "536870913", "PortHnd"},
        {"PortHnd", "12abc", QSVRX_ERR_PARAMETER_VALUE, nullptr, nullptr},
        {"FrameSupport", "Advanced", 0, "ADVANCED", "FRAMESUPPORT"},
        {"FRAMESUPPORT", "fast", QSVRX_ERR_PARAMETER_VALUE, "ADVANCED", "FrameSupport"},
        {"ReaderType", "607", 0, "607", "readertype"},
        {"LOGPROT", "1", 0, "1", "LogProt"},
        {"LOGPROT", "2", QSVRX_ERR_PARAMETER_VALUE, "1", "LOGPROT"},
        {"LogLevel", "2", 0, "2", "LOGLEVEL"},
        {"LogLevel", "3", QSVRX_ERR_PARAMETER_VALUE, "2", "LogLevel"},
        {"SENDSTR", "x", QSVRX_ERR_READ_ONLY_PARAMETER, nullptr, nullptr},
        {"RecBusAdr", "1", QSVRX_ERR_READ_ONLY_PARAMETER, nullptr, nullptr},
        {"NoSuchKey", "1", QSVRX_ERR_UNKNOWN_PARAMETER, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QSVRX_SetReaderPara(reader, c.key, c.value), c.result) << c.key << c.value;
        if (c.readBack != nullptr) {
            EXPECT_EQ(reader.Para(c.readKey), c.readBack) << c.key;
        }
    }
    char value[QSVRX_MAX_PARA_TEXT];
    // RecBusAdr is a known key, yet reading it fails on this reader, which has sent nothing; an
    // unknown key gives a different code.
    EXPECT_EQ(QSVRX_GetReaderPara(reader, "RecBusAdr", value), QSVRX_ERR_PARAMETER_VALUE);
    EXPECT_EQ(QSVRX_GetReaderPara(reader, "Nope", value), QSVRX_ERR_UNKNOWN_PARAMETER);
    EXPECT_EQ(QSVRX_SetReaderPara(reader, nullptr, "1"), QSVRX_ERR_NULL_POINTER);
    EXPECT_EQ(QSVRX_PI_SetPortPara(reader, "Baud", "9600"), QSVRX_ERR_NOT_SUPPORTED);
}

TEST(ReaderObjects, ListWalksTheLiveHandlesInOrder) {
    vorn_test::ReaderHandle first;
    vorn_test::ReaderHandle second(QS_HANDLE_USB_BIT | 5);
    EXPECT_EQ(second.Para("PortHnd"), std::to_string(QS_HANDLE_USB_BIT | 5));
    int seen = 0;
    // GetReaderList(0) yields the first handle and each later call the next, with 0 after the
    // last; other live readers may appear, so only these two are counted.
    for (int h = QSVRX_GetReaderList(0); h > 0; h = QSVRX_GetReaderList(h)) {
        seen += h == first.get() || h == second.get();
    }
    EXPECT_EQ(seen, 2);
    // The reader created last comes last in the list.
    EXPECT_EQ(QSVRX_GetReaderList(second.get()), 0);
    EXPECT_EQ(QSVRX_DeleteReader(0x5555), QSVRX_ERR_UNKNOWN_HANDLE);
    EXPECT_EQ(QSVRX_NewReader(-3), QSVRX_ERR_PARAMETER_VALUE);
}

TEST(ReaderCommands, NeedAReaderAndAPort) {
    // The checks run in order: the reader handle first, then an attached port, then the port's
    // kind bits, then the port library's own handle check.
    EXPECT_EQ(QSVRX_0x52_GetBaud(0x4444, 0xFF), QSVRX_ERR_UNKNOWN_HANDLE);
    vorn_test::ReaderHandle reader;
    EXPECT_EQ(QSVRX_0x52_GetBaud(reader, 0xFF), QSVRX_ERR_NO_PORT);
    reader.AttachPort(QS_HANDLE_PORT_INTERFACE_BIT | 1);
    EXPECT_EQ(QSVRX_0x52_GetBaud(reader, 0xFF), QSVRX_ERR_UNKNOWN_PORT_KIND);
    reader.AttachPort(QS_HANDLE_TCP_BIT | 0x0FFFFFF);
    // With a TCP kind bit but no such socket, the TCP library's error code passes through
    // unchanged.
    EXPECT_EQ(QSVRX_0x52_GetBaud(reader, 0xFF), QSTCP_ERROR_BASE - QS_PORT_ERR_UNKNOWN_HANDLE);
    char state[QSVRX_MAX_STATE_TEXT];
    ASSERT_EQ(QSVRX_GetLastState(reader, state), 0);
    EXPECT_NE(std::string(state).find("-1201"), std::string::npos);
    unsigned char key[33] = {};
    // Both refusals come back although the attached port is unusable, so argument checks come
    // before any transfer.
    EXPECT_EQ(QSVRX_0xAE_ReaderAuthent(reader, 0xFF, 0, 2, 33, key, 0), QSVRX_ERR_PARAMETER_VALUE);
    EXPECT_EQ(QSVRX_0x72_SetOutput(reader, 0xFF, 0, 9, key), QSVRX_ERR_PARAMETER_VALUE);
}

TEST(PortParameters, UnknownHandlesAndKeysAreRefused) {
    char value[256];
    EXPECT_EQ(QSCOM_GetPortPara(77, "Baud", value), QSCOM_ERROR_BASE - QS_PORT_ERR_UNKNOWN_HANDLE);
    // The failed call's code is kept for GetLastError.
    EXPECT_EQ(QSCOM_GetLastError(), QSCOM_ERROR_BASE - QS_PORT_ERR_UNKNOWN_HANDLE);
    EXPECT_EQ(QSTCP_SetSocketPara(QS_HANDLE_TCP_BIT | 77, "Timeout", "1"),
              QSTCP_ERROR_BASE - QS_PORT_ERR_UNKNOWN_HANDLE);
    EXPECT_EQ(QSUSB_SetDevicePara(0, "ExclusiveAccess", "2"),
              QSUSB_ERROR_BASE - QS_PORT_ERR_PARAMETER_VALUE);
    // The lower-case key is accepted, and the value 0 reads back.
    EXPECT_EQ(QSUSB_SetDevicePara(0, "exclusiveaccess", "0"), 0);
    EXPECT_EQ(QSUSB_GetDevicePara(0, "ExclusiveAccess", value), 0);
    EXPECT_STREQ(value, "0");
    EXPECT_EQ(QSCOM_DetectPort(0), QSCOM_ERROR_BASE - QS_PORT_ERR_PARAMETER_VALUE);
    EXPECT_EQ(QSCOM_OpenPort("257"), QSCOM_ERROR_BASE - QS_PORT_ERR_PARAMETER_VALUE);
    // A port that was never opened has no handle, so 0 comes back.
    EXPECT_EQ(QSCOM_GetPortHnd("3"), 0);
}

}  // namespace
