// A connection that the simulated reader keeps open through a restart, as seen through the
// maker's libraries: a request that comes in on it while the reader is away waits in the
// connection and is answered once the reader is back, whatever the restart does to the
// reader's other transports.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "reader/qstcp.h"
#include "reader/qsusb.h"
#include "tests/maker/sim_fixture.h"
#include "tests/sim/flash_frames.h"

namespace {

using flash_test::kAnyBus;

constexpr std::uint32_t kDeviceId = 0x000B0C0D;
// Only bounds a reader that never comes back: the answer comes as soon as it is back.
constexpr char kGuardTimeoutMs[] = "5000";

struct KeptConnection {
    const char* name;
    std::uint32_t readerType;
    sim::StreamPort port;
};

TEST(KeptConnection, ARequestThatMeetsTheReaderAwayIsAnsweredOnceItIsBack) {
    const KeptConnection cases[] = {
        // The FPGA readers keep their sockets through the CPU reset while the USB device
        // leaves the bus.
        {"type 42 on TCP/IP", 42, sim::StreamPort::kTcp},
        // Handheld readers keep every connection.
        {"type 63 on TCP/IP", 63, sim::StreamPort::kTcp},
        {"type 63 on USB", 63, sim::StreamPort::kUsb},
    };
    for (const KeptConnection& c : cases) {
        SCOPED_TRACE(c.name);
        vorn_test::TempFolder bus;
        ::setenv("VORN_USB_BUS", bus.path().c_str(), 1);
        sim::SimOptions options;
        options.readerType = c.readerType;
        options.deviceId = kDeviceId;
        options.tcp = true;
        options.usbBus = bus.path();
        // Away until the request below comes in: it surely meets the reader away.
        options.awayUntilRequest = true;
        auto simulator = vorn_test::StartSimulator(options);
        const bool tcp = c.port == sim::StreamPort::kTcp;
        const int port = tcp ? flash_test::ConnectTcp(simulator->endpoints().tcpPort)
                             : flash_test::OpenUsb(kDeviceId);
        ASSERT_GT(port, 0);
        ASSERT_EQ(tcp ? QSTCP_SetSocketPara(port, "Timeout", kGuardTimeoutMs)
                      : QSUSB_SetDevicePara(port, "Timeout", kGuardTimeoutMs),
                  0);
        {
            vorn_test::ReaderHandle reader(port);
            ASSERT_EQ(QSVRX_0x63_CPUReset(reader, kAnyBus), 0);
            EXPECT_FALSE(simulator->Online());
            unsigned char version[QSVRX_MAX_SOFT_VERSION] = {};
            EXPECT_EQ(QSVRX_0x65_SoftVersion(reader, kAnyBus, version, 0), 0);
            EXPECT_EQ(simulator->RestartCount(), 1);
        }
        if (tcp) {
            QSTCP_DisConnect(port);
        } else {
            QSUSB_CloseDevice(port);
        }
        ::unsetenv("VORN_USB_BUS");
    }
}

}  // namespace
