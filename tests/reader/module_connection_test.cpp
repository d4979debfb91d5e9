// The reader module's connections on all three kinds of port against the simulated reader:
// connect, refuse a second connect, share a port between two reader objects and detach one,
// disconnect; the TCP/IP duplicate; exclusive USB access; the parameters of each connection, in
// every locale that users run; and the ways out that must not leave a port open without an owner
// or report success.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <clocale>
#include <string>

#include "datamodel/error_codes.h"
#include "reader/qscom.h"
#include "reader/qstcp.h"
#include "reader/qsusb.h"
#include "reader/qsvrx.h"
#include "tests/platform/user_locale.h"
#include "tests/reader/module_fixture.h"

namespace reader_test {
namespace {

struct PortCase {
    Transport transport;
    PortType portType;
    const char* name;
};

const PortCase kPorts[] = {
    {Transport::kPty, kPortSerial, "Serial"},
    {Transport::kUsb, kPortUsb, "Usb"},
    {Transport::kTcp, kPortTcp, "Tcp"},
};

std::string CaseName(const ::testing::TestParamInfo<PortCase>& info) {
    return info.param.name;
}

void PrintTo(const PortCase& port, std::ostream* out) {
    *out << port.name;
}

class EveryPort : public ModuleTest, public ::testing::WithParamInterface<PortCase> {
protected:
    // The handle by which the port library itself knows the simulated reader's port; 0 when
    // it holds no such port open.
    int LibraryHandle() const {
        switch (GetParam().transport) {
            case Transport::kUsb:
                return QSUSB_GetDeviceHnd(simulator_->options().deviceId);
            case Transport::kTcp:
                return QSTCP_GetSocketHnd("127.0.0.1", simulator_->endpoints().tcpPort);
            default:
                return QSCOM_GetPortHnd(std::to_string(kSerialPort).c_str());
        }
    }
    // Closes the port behind the module's back.
    int CloseFromOutside(int handle) const {
        switch (GetParam().transport) {
            case Transport::kUsb:
                return QSUSB_CloseDevice(handle);
            case Transport::kTcp:
                return QSTCP_DisConnect(handle);
            default:
                return QSCOM_ClosePort(handle);
        }
    }
};

TEST_P(EveryPort, ConnectsOnceAndDisconnects) {
    Start(Options(42), GetParam().transport);
    EXPECT_FALSE(module_.IsConnected());
    EXPECT_EQ(module_.Disconnect(), kQsdmErrNotConnected);

    ASSERT_EQ(Connect(module_, GetParam().transport), 0);
    EXPECT_TRUE(module_.IsConnected());
    EXPECT_EQ(module_.GetPortType(), GetParam().portType);
    EXPECT_EQ(module_.GetPortHandle(), LibraryHandle());
    EXPECT_EQ(module_.ExecuteCommand(0x52), 0);

    EXPECT_EQ(Connect(module_, GetParam().transport), kQsdmErrAlreadyConnected);
    EXPECT_EQ(module_.GetLastErrorCode(), kQsdmErrAlreadyConnected);
    EXPECT_EQ(module_.ExecuteCommand(0x52), 0);

    EXPECT_EQ(module_.Disconnect(), 0);
    EXPECT_FALSE(module_.IsConnected());
    EXPECT_EQ(module_.GetPortType(), kPortNone);
    EXPECT_EQ(LibraryHandle(), 0);
    EXPECT_EQ(module_.ExecuteCommand(0x52), kQsdmErrNoPortHandle);
    EXPECT_EQ(module_.Disconnect(), kQsdmErrNotConnected);

    // The port was really given back: it opens again.
    ASSERT_EQ(Connect(module_, GetParam().transport), 0);
    EXPECT_EQ(module_.ExecuteCommand(0x52), 0);
}

TEST_P(EveryPort, AFailedAttachClosesThePortItOpened) {
    Start(Options(42), GetParam().transport);
    // The library's reader object is gone, so the port cannot be attached to it.
    ASSERT_EQ(QSVRX_DeleteReader(module_.GetReaderHandle()), 0);

    EXPECT_EQ(Connect(module_, GetParam().transport), QSVRX_ERR_UNKNOWN_HANDLE);
    EXPECT_EQ(module_.GetPortType(), kPortNone);
    EXPECT_EQ(LibraryHandle(), 0);
}

TEST_P(EveryPort, AFailedCloseIsReportedAndTheModuleDetached) {
    Start(Options(42), GetParam().transport);
    ASSERT_EQ(Connect(module_, GetParam().transport), 0);
    ASSERT_EQ(CloseFromOutside(LibraryHandle()), 0);

    const int result = module_.Disconnect();
    EXPECT_LT(result, 0);
    EXPECT_EQ(module_.GetLastErrorCode(), result);
    EXPECT_FALSE(module_.IsConnected());
    EXPECT_EQ(module_.Disconnect(), kQsdmErrNotConnected);
}

INSTANTIATE_TEST_SUITE_P(ReaderModule, EveryPort, ::testing::ValuesIn(kPorts), CaseName);

class SharedPort : public EveryPort {};

TEST_P(SharedPort, TheSecondReaderObjectSharesThePortAndOnlyDetaches) {
    Start(Options(42), GetParam().transport);
    ASSERT_EQ(Connect(module_, GetParam().transport), 0);
    const int handle = LibraryHandle();
    ASSERT_GT(handle, 0);

    QSDM_VRXReaderModule second;
    ASSERT_EQ(Connect(second, GetParam().transport), 0);
    EXPECT_EQ(second.GetPortHandle(), handle);

    // Either one leaving only detaches while the other still holds the port.
    EXPECT_EQ(module_.Disconnect(), 0);
    EXPECT_EQ(LibraryHandle(), handle);
    EXPECT_EQ(second.ExecuteCommand(0x52), 0);

    EXPECT_EQ(second.Disconnect(), 0);
    EXPECT_EQ(LibraryHandle(), 0);
}

INSTANTIATE_TEST_SUITE_P(ReaderModule, SharedPort, ::testing::Values(kPorts[0], kPorts[1]),
                         CaseName);

TEST_F(ModuleTest, ATcpConnectionIsNeverShared) {
    Start(Options(42), Transport::kTcp);
    ASSERT_EQ(Connect(module_, Transport::kTcp), 0);

    QSDM_VRXReaderModule second;
    EXPECT_EQ(Connect(second, Transport::kTcp), kQsdmErrPortInUse);
    EXPECT_FALSE(second.IsConnected());
    EXPECT_EQ(module_.ExecuteCommand(0x52), 0);
}

TEST_F(ModuleTest, ExclusiveUsbAccessRefusesADeviceThatAnotherOpenerHolds) {
    Start(Options(42), Transport::kUsb);
    // Library-wide: set before any device is open.
    ASSERT_EQ(module_.SetPortParameter("ExclusiveAccess", "1"), 0);

    // Another program holds the device (its shared lock on the device's lock file).
    const std::string lockFile = folder_ / "00010001.lock";
    const int other = ::open(lockFile.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_SH | LOCK_NB), 0);
    EXPECT_EQ(Connect(module_, Transport::kUsb), QSUSB_ERROR_BASE - QS_PORT_ERR_DEVICE_IN_USE);
    EXPECT_FALSE(module_.IsConnected());
    ::close(other);

    ASSERT_EQ(Connect(module_, Transport::kUsb), 0);
    EXPECT_EQ(Parameter("ExclusiveAccess"), "1");
    EXPECT_EQ(module_.SetPortParameter("ExclusiveAccess", 0), 0);
    EXPECT_EQ(Parameter("ExclusiveAccess"), "0");
}

TEST_F(ModuleTest, UsbDeviceZeroIsTheFirstDeviceFound) {
    EXPECT_EQ(module_.ConnectUsb(0), kQsdmErrNoReaderFound);
    EXPECT_FALSE(module_.IsConnected());

    Start(Options(42), Transport::kUsb);
    ASSERT_EQ(module_.ConnectUsb(0), 0);
    EXPECT_EQ(Parameter("Device-ID"), "00010001");
    EXPECT_EQ(module_.ExecuteCommand(0x52), 0);
}

struct ParameterCase {
    Transport transport;
    std::vector<std::pair<const char*, std::string>> values;  // after connecting
};

// The connections in every locale that users run: the connect sets and reads its keys ("BAUD",
// "FRAME", "TIMEOUT") in the case of its own, which the port libraries take as theirs.
using ConnectionInEveryLocale = vorn_test::InUserLocale<ModuleTest, LC_ALL>;

TEST_P(ConnectionInEveryLocale, EachConnectionAnswersItsParameters) {
    ASSERT_TRUE(locale_.Set());
    const ParameterCase cases[] = {
        {Transport::kPty,
         {{"BAUD", "38400"}, {"FRAME", "8E1"}, {"TIMEOUT", "3000"}, {"PortNr", "42"}}},
        {Transport::kUsb, {{"Device-ID", "00010001"}, {"Timeout", "3000"}}},
        {Transport::kTcp, {{"HostAdr", "127.0.0.1"}, {"Timeout", "3000"}}},
    };
    for (const ParameterCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.transport));
        Start(Options(42), c.transport);
        ASSERT_EQ(Connect(module_, c.transport), 0);
        EXPECT_EQ(module_.ExecuteCommand(0x52), 0);
        for (const auto& [key, value] : c.values) {
            EXPECT_EQ(Parameter(key), value) << key;
        }
        int timeout = 0;
        EXPECT_EQ(module_.SetPortParameter("Timeout", 1000), 0);
        EXPECT_EQ(module_.GetPortParameter("Timeout", &timeout), 0);
        EXPECT_EQ(timeout, 1000);
        EXPECT_EQ(module_.SetPortParameter("Timeout", "3000"), 0);
        EXPECT_EQ(Parameter("Timeout"), "3000");
        ASSERT_EQ(module_.Disconnect(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(ReaderModule, ConnectionInEveryLocale,
                         ::testing::ValuesIn(vorn_test::kUserLocales), vorn_test::LocaleTestName);

TEST_F(ModuleTest, SerialLinesAreDrivenByCommand) {
    Start(Options(42), Transport::kPty);
    ASSERT_EQ(Connect(module_, Transport::kPty), 0);
    EXPECT_EQ(module_.SetPortParameter("SetRTS", "ON"), 0);
    EXPECT_EQ(module_.SetPortParameter("SetDTR", "OFF"), 0);
    // The number form knows no line commands: the serial library refuses them as parameters.
    EXPECT_LT(module_.SetPortParameter("SetRTS", 1), 0);
}

TEST_F(ModuleTest, RefusesWhatItCannotServe) {
    std::string text;
    int number = 0;
    struct Refusal {
        const char* what;
        int result;
        int expected;
    };
    const Refusal refusals[] = {
        {"serial port 0", module_.ConnectSerial(0), kQsdmErrParameterOutOfRange},
        {"serial port 257", module_.ConnectSerial(257), kQsdmErrParameterOutOfRange},
        {"no host", module_.ConnectTcp(nullptr, 10001), kQsdmErrNullPointer},
        {"TCP port 0", module_.ConnectTcp("127.0.0.1", 0), kQsdmErrParameterOutOfRange},
        {"TCP port 65536", module_.ConnectTcp("127.0.0.1", 65536), kQsdmErrParameterOutOfRange},
        {"text parameter", module_.GetPortParameter("Timeout", text), kQsdmErrNotConnected},
        {"number parameter", module_.GetPortParameter("Timeout", &number), kQsdmErrNotConnected},
        {"set text", module_.SetPortParameter("Timeout", "1000"), kQsdmErrNotConnected},
        {"set number", module_.SetPortParameter("Timeout", 1000), kQsdmErrNotConnected},
        {"port prefix", module_.SetPortParameter("PortPrefix", "COM"), kQsdmOk},
    };
    for (const Refusal& r : refusals) {
        EXPECT_EQ(r.result, r.expected) << r.what;
    }
    EXPECT_FALSE(module_.IsConnected());
}

TEST_F(ModuleTest, APortHandleTellsItsKind) {
    const std::pair<int, PortType> handles[] = {
        {5, kPortSerial},       {0x10000005, kPortUsb},
        {0x20000005, kPortTcp}, {0x40000005, kPortInterface},
        {0, kPortNone},
    };
    for (const auto& [handle, type] : handles) {
        EXPECT_EQ(module_.SetPortHandle(handle), 0);
        EXPECT_EQ(module_.GetPortType(), type) << std::hex << handle;
    }
}

TEST_F(ModuleTest, TheExternalPortInterfaceHasNoPortLibrary) {
    ASSERT_EQ(module_.SetPortHandle(0x40000005), 0);
    std::string text;
    int number = 0;
    EXPECT_EQ(module_.GetPortParameter("Timeout", text), kQsdmErrNotSupported);
    EXPECT_EQ(module_.GetPortParameter("Timeout", &number), kQsdmErrDriverNotSupported);
    EXPECT_EQ(module_.SetPortParameter("Timeout", "1000"), QSVRX_ERR_NOT_SUPPORTED);
    EXPECT_EQ(module_.SetPortParameter("Timeout", 1000), kQsdmErrNotSupported);
    // Nothing to close: it is only detached.
    EXPECT_EQ(module_.Disconnect(), 0);
    EXPECT_EQ(module_.GetPortHandle(), 0);
}

}  // namespace
}  // namespace reader_test
