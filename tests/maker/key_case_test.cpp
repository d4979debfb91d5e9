// The libraries take keys, values and command names without regard to case in whatever locale
// the program that loaded them has set, as their headers promise: only the case of ASCII letters
// is ignored, and every other byte compares as it is. Each test runs in every locale of
// tests/platform/user_locale.h, set for the whole process.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "maker/common/text.h"
#include "reader/qscom.h"
#include "reader/qstcp.h"
#include "reader/qsusb.h"
#include "reader/qsvrx.h"
#include "tests/maker/sim_fixture.h"
#include "tests/platform/user_locale.h"

namespace {

constexpr unsigned char kAnyBus = 0xFF;
constexpr int kSerialPort = 12;
constexpr std::uint32_t kDeviceId = 0x0001A2B3;

// A port or device handle, closed with its library's call as the test leaves, also early.
class Opened {
public:
    Opened(int handle, int (*close)(int)) : handle_(handle), close_(close) {}
    ~Opened() {
        if (handle_ > 0) {
            close_(handle_);
        }
    }
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
    operator int() const { return handle_; }

private:
    int handle_;
    int (*close_)(int);
};

class InEveryLocale : public vorn_test::InUserLocale<::testing::Test, LC_ALL> {
protected:
    void TearDown() override { ::unsetenv("VORN_USB_BUS"); }
};

TEST_P(InEveryLocale, OnlyTheCaseOfAsciiLettersIsIgnored) {
    ASSERT_TRUE(locale_.Set());
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"TIMEOUT", "Timeout", true},
        {"ExclusiveAccess", "EXCLUSIVEACCESS", true},
        {"device-id", "Device-ID", true},
        {"", "", true},
        {"Timeout", "Timeou", false},
        {"I", "\xC4\xB1", false},  // dotless i
        {"i", "\xC4\xB0", false},  // capital I with a dot
        // "Ä", and its bytes with the lead byte as a Latin-1 locale writes it in lower case
        {"\xC3\x84", "\xE3\x84", false},
        {"\xC3\x84", "\xC3\xA4", false},  // "Ä" and "ä": no ASCII letters
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.equal, maker::EqualsNoCase(c.a, c.b)) << c.a << " / " << c.b;
        EXPECT_EQ(c.equal, maker::EqualsNoCase(c.b, c.a)) << c.b << " / " << c.a;
    }
}

TEST_P(InEveryLocale, EveryLibraryTakesItsKeysInAnyCase) {
    ASSERT_TRUE(locale_.Set());
    vorn_test::TempFolder folder;
    ::setenv("VORN_USB_BUS", folder.path().c_str(), 1);  // unset as the test ends
    sim::SimOptions options;
    options.ptyLink = folder / "reader";
    options.tcp = true;
    options.usbBus = folder.path();
    options.deviceId = kDeviceId;
    auto simulator = vorn_test::StartSimulator(options);
    vorn_test::PortOverride override(kSerialPort, options.ptyLink);
    char value[QSVRX_MAX_PARA_TEXT] = {};  // room for the longest answer of every library

    // Serial: the keys of the reader module's connect, line commands and their values.
    const Opened serial(QSCOM_OpenPort(std::to_string(kSerialPort).c_str()), QSCOM_ClosePort);
    ASSERT_GT(serial, 0);
    EXPECT_EQ(QSCOM_SetPortPara(serial, "BAUD", "38400"), 0);
    EXPECT_EQ(QSCOM_SetPortPara(serial, "FRAME", "8e1"), 0);
    EXPECT_EQ(QSCOM_SetPortPara(serial, "TIMEOUT", "3000"), 0);
    EXPECT_EQ(QSCOM_SetPortPara(serial, "txtimecontrol", "0"), 0);
    EXPECT_EQ(QSCOM_GetPortPara(serial, "timeout", value), 0);
    EXPECT_STREQ(value, "3000");
    EXPECT_EQ(QSCOM_GetPortPara(serial, "Frame", value), 0);
    EXPECT_STREQ(value, "8E1");
    EXPECT_EQ(QSCOM_DoPortCmd(serial, "SETDTR", "on"), 0);
    EXPECT_EQ(QSCOM_SetPortPara(serial, "T\xC4\xB0MEOUT", "3000"),  // "TİMEOUT"
              QSCOM_ERROR_BASE - QS_PORT_ERR_UNKNOWN_PARAMETER);

    // The reader object on that port, and a command through it.
    vorn_test::ReaderHandle reader;
    EXPECT_EQ(QSVRX_SetReaderPara(reader, "PORTHND", std::to_string(serial).c_str()), 0);
    EXPECT_EQ(QSVRX_SetReaderPara(reader, "logfile", "0"), 0);
    EXPECT_EQ(QSVRX_SetReaderPara(reader, "FrameSupport", "standard"), 0);
    EXPECT_EQ(QSVRX_GetReaderPara(reader, "LOGFILE", value), 0);
    EXPECT_STREQ(value, "0");
    EXPECT_EQ(QSVRX_0x52_GetBaud(reader, kAnyBus), 0);

    // TCP/IP.
    const Opened socket(QSTCP_Connect("127.0.0.1", simulator->endpoints().tcpPort),
                        QSTCP_DisConnect);
    ASSERT_GT(socket, 0);
    EXPECT_EQ(QSTCP_SetSocketPara(socket, "TIMEOUT", "1500"), 0);
    EXPECT_EQ(QSTCP_GetSocketPara(socket, "timeout", value), 0);
    EXPECT_STREQ(value, "1500");

    // USB: the library's own switch and a device's keys.
    EXPECT_EQ(QSUSB_SetDevicePara(0, "EXCLUSIVEACCESS", "0"), 0);
    EXPECT_EQ(QSUSB_GetDevicePara(0, "exclusiveaccess", value), 0);
    EXPECT_STREQ(value, "0");
    const Opened device(QSUSB_OpenDevice(kDeviceId), QSUSB_CloseDevice);
    ASSERT_GT(device, 0);
    EXPECT_EQ(QSUSB_SetDevicePara(device, "TIMEOUT", "1500"), 0);
    EXPECT_EQ(QSUSB_GetDevicePara(device, "DEVICE-ID", value), 0);
    EXPECT_STREQ(value, "0001A2B3");
}

INSTANTIATE_TEST_SUITE_P(Locales, InEveryLocale, ::testing::ValuesIn(vorn_test::kUserLocales),
                         vorn_test::LocaleTestName);

}  // namespace
