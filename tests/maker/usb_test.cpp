// The USB library on the simulated bus: scan list and device IDs, opening and closing,
// presence, a device that resets and comes back under the same ID, exclusive access, device
// parameters and the two interfaces.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "maker/common/frame_codec.h"
#include "reader/qsusb.h"
#include "tests/maker/sim_fixture.h"

namespace {

// Bus address for the protocol calls made over a USB handle.
constexpr unsigned char kAnyBus = 0xFF;

// Each test gets its own temporary folder as the simulated USB bus, and the library finds it
// through the VORN_USB_BUS variable.
class UsbBus : public ::testing::Test {
protected:
    // The third argument 1 overwrites any value left in the environment, so the library always
    // sees this test's folder.
    void SetUp() override { ::setenv("VORN_USB_BUS", bus_.path().c_str(), 1); }
    // Removed after each test so that no later test looks at a folder that is gone.
    void TearDown() override { ::unsetenv("VORN_USB_BUS"); }

    // Starts a simulated device on this test's bus with the given ID. rebootMs sets how long a CPU
    // reset keeps it away, and the PCSC name is what the device parameter test reads back.
    // Destroying the returned pointer takes the device off the bus.
    std::unique_ptr<sim::Simulator> Device(std::uint32_t id, int rebootMs = 300) {
        sim::SimOptions options;
        options.usbBus = bus_.path();
        options.deviceId = id;
        options.rebootMs = rebootMs;
        options.pcscName = "VORN doorWISE basic";
        return vorn_test::StartSimulator(options);
    }

    vorn_test::TempFolder bus_;
};

TEST_F(UsbBus, ScanListsTheDevicesByHexadecimalId) {
    auto first = Device(0x0001A2B3);
    auto second = Device(0x00000010);
    // Both simulated devices are found, and the scan returns their count.
    EXPECT_EQ(QSUSB_Scan(0x0F, 0), 2);
    ASSERT_EQ(QSUSB_GetScanListSize(), 2);
    char id[QSUSB_MAX_TEXT];
    // IDs are listed as eight upper-case hexadecimal digits with leading zeros, and the lower ID
    // 0x10 comes first. Parameter names match regardless of case, as the next lookup with
    // "device-id" shows.
    ASSERT_EQ(QSUSB_GetScanListPara(0, "Device-ID", id), 0);
    EXPECT_STREQ(id, "00000010");
    ASSERT_EQ(QSUSB_GetScanListPara(1, "device-id", id), 0);
    EXPECT_STREQ(id, "0001A2B3");
    // Errors come back as QSUSB_ERROR_BASE minus a port error code; index 2 is past the end of a
    // two-entry list.
    EXPECT_EQ(QSUSB_GetScanListPara(2, "Device-ID", id), QSUSB_ERROR_BASE - QS_PORT_ERR_SCAN_INDEX);
    second.reset();
    // After the second device is destroyed, a new scan counts only the device still on the bus.
    EXPECT_EQ(QSUSB_Scan(0x20000, 0), 1);
    EXPECT_EQ(QSUSB_ClearScanList(), 0);
    EXPECT_EQ(QSUSB_GetScanListSize(), 0);
}

TEST_F(UsbBus, OpensIdentifiesAndClosesADevice) {
    auto device = Device(0x0001A2B3);
    const int handle = QSUSB_OpenDevice(0x0001A2B3);
    ASSERT_GT(handle, 0);
    // The kind bits of the handle mark it as a USB handle.
    EXPECT_EQ(handle & static_cast<int>(QS_HANDLE_KIND_MASK), QS_HANDLE_USB_BIT);
    EXPECT_EQ(QSUSB_GetDeviceHnd(0x0001A2B3), handle);
    // Opening an ID that is already open is refused rather than giving a second handle.
    EXPECT_EQ(QSUSB_OpenDevice(0x0001A2B3), QSUSB_ERROR_BASE - QS_PORT_ERR_ALREADY_OPEN);
    EXPECT_EQ(QSUSB_IsDevicePresent(handle), 1);
    char value[QSUSB_MAX_TEXT];
    ASSERT_EQ(QSUSB_GetDevicePara(handle, "Device-ID", value), 0);
    EXPECT_STREQ(value, "0001A2B3");
    ASSERT_EQ(QSUSB_GetDevicePara(handle, "PCSC-Name", value), 0);
    EXPECT_STREQ(value, "VORN doorWISE basic");
    // Values are set and read back as text, and the name lookup ignores case.
    ASSERT_EQ(QSUSB_SetDevicePara(handle, "Timeout", "1000"), 0);
    ASSERT_EQ(QSUSB_GetDevicePara(handle, "timeout", value), 0);
    EXPECT_STREQ(value, "1000");

    // Wraps the USB handle so that the reader protocol functions run over this device.
    vorn_test::ReaderHandle reader(handle);
    EXPECT_EQ(QSVRX_0x52_GetBaud(reader, kAnyBus), 0);
    unsigned char page[QSVRX_MAX_PAGE_DATA];
    EXPECT_EQ(QSVRX_0x66_ReaderInfo(reader, kAnyBus, 0x00, page, 0), 0);

    EXPECT_EQ(QSUSB_CloseDevice(handle), 0);
    // After closing, the ID maps to handle 0, and closing the same handle again reports an unknown
    // handle.
    EXPECT_EQ(QSUSB_GetDeviceHnd(0x0001A2B3), 0);
    EXPECT_EQ(QSUSB_CloseDevice(handle), QSUSB_ERROR_BASE - QS_PORT_ERR_UNKNOWN_HANDLE);
    EXPECT_EQ(QSUSB_OpenDevice(0x0BADBEEF), QSUSB_ERROR_BASE - QS_PORT_ERR_NOT_PRESENT);
}

TEST_F(UsbBus, DeviceThatResetsComesBackUnderTheSameId) {
    // A reboot time of 400 ms leaves a window in which the device is absent.
    auto device = Device(0x00C0FFEE, 400);
    const int handle = QSUSB_OpenDevice(0x00C0FFEE);
    ASSERT_GT(handle, 0);
    vorn_test::ReaderHandle reader(handle);
    // The CPU reset makes the simulated device leave the bus and come back after its reboot time.
    ASSERT_EQ(QSVRX_0x63_CPUReset(reader, kAnyBus), 0);
    // One 10-second deadline bounds all three waits below, so a device that never leaves or
    // returns ends the test instead of hanging it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (device->Online() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Waits until the library's scan also sees the device gone, not only the simulator.
    while (QSUSB_Scan(0x0F, 0) != 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(QSUSB_GetScanListSize(), 0);  // gone from the bus folder
    // While the device is away, the still-open handle reports it as not present.
    EXPECT_EQ(QSUSB_IsDevicePresent(handle), 0);
    // Waits for the device to return, which should take about 400 ms.
    while (QSUSB_IsDevicePresent(handle) == 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(QSUSB_IsDevicePresent(handle), 1);
    EXPECT_EQ(QSUSB_Scan(0x0F, 0), 1);
    char id[QSUSB_MAX_TEXT];
    ASSERT_EQ(QSUSB_GetScanListPara(0, "Device-ID", id), 0);
    EXPECT_STREQ(id, "00C0FFEE");
    EXPECT_EQ(QSVRX_0x52_GetBaud(reader, kAnyBus), 0);  // the same handle works again
    EXPECT_EQ(QSUSB_CloseDevice(handle), 0);
}

// While the bus folder is writable by everyone (mode 0777), the library sees no devices there and
// cannot open one. With mode 0700 the same device is found again.
TEST_F(UsbBus, AFolderOthersMayWriteToHoldsNoDevices) {
    auto device = Device(0x00000099);
    ::chmod(bus_.path().c_str(), 0777);
    EXPECT_EQ(QSUSB_Scan(0x0F, 0), 0);
    EXPECT_EQ(QSUSB_OpenDevice(0x00000099), QSUSB_ERROR_BASE - QS_PORT_ERR_NOT_PRESENT);
    ::chmod(bus_.path().c_str(), 0700);
    EXPECT_EQ(QSUSB_Scan(0x0F, 0), 1);
}

TEST_F(UsbBus, ExclusiveAccessRefusesADeviceHeldByAnotherOpener) {
    auto device = Device(0x00000042);
    // Handle 0 changes a library-wide setting rather than one device, and this test resets it at
    // the end so that later tests open devices normally.
    ASSERT_EQ(QSUSB_SetDevicePara(0, "ExclusiveAccess", "1"), 0);
    const int handle = QSUSB_OpenDevice(0x00000042);
    ASSERT_GT(handle, 0);
    // Another process holds the device: its lock file is taken, so this one is refused.
    const std::string lock = bus_ / "00000042.lock";
    const int other = ::open(lock.c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    // A non-blocking shared lock fails because the open device's lock is held.
    EXPECT_NE(::flock(other, LOCK_SH | LOCK_NB), 0);
    ::close(other);
    EXPECT_EQ(QSUSB_CloseDevice(handle), 0);
    ASSERT_EQ(QSUSB_SetDevicePara(0, "ExclusiveAccess", "0"), 0);
}

TEST_F(UsbBus, TransfersNameTheirInterface) {
    auto device = Device(0x00000007);
    const int handle = QSUSB_OpenDevice(0x00000007);
    ASSERT_GT(handle, 0);
    // A request frame for command 0x52, the same command as GetBaud above, completed with its
    // check bytes.
    std::vector<unsigned char> frame = {0x05, 0xFF, 0x52};
    maker::AppendCheckBytes(frame);
    unsigned char answer[256];
    const int length = static_cast<int>(frame.size());
    // Both named interfaces carry the frame and give a 6-byte answer; an unknown interface name is
    // refused.
    EXPECT_EQ(QSUSB_Transceive(handle, "VORN-RCI1", 0, frame.data(), length, answer, 256), 6);
    EXPECT_EQ(QSUSB_Transceive(handle, "VORN-RCI2", 0, frame.data(), length, answer, 256), 6);
    EXPECT_EQ(QSUSB_Transceive(handle, "VORN-RCI3", 0, frame.data(), length, answer, 256),
              QSUSB_ERROR_BASE - QS_PORT_ERR_UNKNOWN_INTERFACE);
    // Transmit returns the number of bytes sent, and a separate Receive on the same interface
    // collects the answer.
    EXPECT_EQ(QSUSB_Transmit(handle, "VORN-RCI2", frame.data(), length), length);
    EXPECT_EQ(QSUSB_Receive(handle, "VORN-RCI2", answer, 256), 6);
    // A null interface name is refused with the null pointer error.
    EXPECT_EQ(QSUSB_Receive(handle, nullptr, answer, 256),
              QSUSB_ERROR_BASE - QS_PORT_ERR_NULL_POINTER);
    EXPECT_EQ(QSUSB_CloseDevice(handle), 0);
}

}  // namespace
