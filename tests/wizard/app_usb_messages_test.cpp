// The application's thread messages for a USB reader that re-enumerates, and the text calls
// into the maker's libraries, against a simulated reader on the simulated USB bus.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>

#include "platform/ui/framework.h"
#include "platform/ui/test_actions.h"
#include "reader/qsusb.h"
#include "reader/qsvrx.h"
#include "sim/simulator.h"
#include "tests/platform/temp_folder.h"
#include "wizard/app/vorn_flash_wizard_app.h"
#include "wizard/frame/wizard_messages.h"
#include "wizard/maker_calls/maker_text_calls.h"

namespace {

// The scan list shows this id as the eight hex digits "0001A2B3".
constexpr std::uint32_t kDeviceId = 0x0001A2B3;

class SimulatedUsbReader : public ::testing::Test {
protected:
    void SetUp() override {
        // The environment variable names the same temporary bus folder that the simulator is
        // given. The 1 overwrites any value already set.
        setenv("VORN_USB_BUS", bus.Path().c_str(), 1);
        sim::SimOptions options;
        options.usbBus = bus.Path();
        options.deviceId = kDeviceId;
        options.pcscName = "VORN desktop reader";
        simulator = std::make_unique<sim::Simulator>(options);
        ASSERT_EQ("", simulator->Start());
    }
    void TearDown() override {
        // The simulator is torn down while the variable still names its bus.
        simulator.reset();
        unsetenv("VORN_USB_BUS");
    }

    TempFolder bus;
    std::unique_ptr<sim::Simulator> simulator;
};

TEST_F(SimulatedUsbReader, ReopenAttachesTheDeviceToTheReaderAndCloseClosesIt) {
    CVORNFlashWizardApp application;
    // The device id travels in lParam, with wParam left at 0.
    application.PostThreadMessage(WM_FWUPD_USB_REOPEN, 0, kDeviceId);
    ASSERT_TRUE(ui::testing::PumpUntil([&] { return application.Reader().IsConnected(); }));
    const int device = application.Reader().GetPortHandle();
    // The handle's kind bits must mark it as a USB handle.
    EXPECT_EQ(QS_HANDLE_USB_BIT, device & static_cast<int>(QS_HANDLE_KIND_MASK));
    std::string name;
    EXPECT_GE(GetUsbDeviceText(device, "PCSC-Name", name), 0);
    EXPECT_EQ("VORN desktop reader", name);

    // For the close message, the port handle travels in wParam. Once the device is closed, text
    // queries on that handle fail with a negative result.
    application.PostThreadMessage(WM_FWUPD_USB_CLOSE, static_cast<WPARAM>(device), 0);
    ASSERT_TRUE(
        ui::testing::PumpUntil([&] { return GetUsbDeviceText(device, "PCSC-Name", name) < 0; }));

    // A device that is not on the bus is not attached.
    CVORNFlashWizardApp other;
    // No device with this id exists on the simulated bus, so the reader stays unconnected.
    other.PostThreadMessage(WM_FWUPD_USB_REOPEN, 0, 0x00BADBAD);
    ui::testing::PumpFor(std::chrono::milliseconds(50));
    EXPECT_FALSE(other.Reader().IsConnected());
}

TEST_F(SimulatedUsbReader, TextCallsAnswerWhatTheLibrariesWrote) {
    ASSERT_GE(QSUSB_Scan(0x0F, 0), 1);
    std::string id = "unchanged";
    EXPECT_EQ(0, GetUsbScanListText(0, "Device-ID", id));
    EXPECT_EQ("0001A2B3", id);
    // Index 7 is beyond the scan list, so the call returns a negative value and leaves id as it
    // was.
    EXPECT_LT(GetUsbScanListText(7, "Device-ID", id), 0);
    EXPECT_EQ("0001A2B3", id);  // left as it was

    const int reader = QSVRX_NewReader(0);
    std::string value;
    EXPECT_EQ(0, GetReaderParameterText(reader, "LOGPROT", value));
    EXPECT_FALSE(value.empty());
    std::string state;
    EXPECT_GE(GetLastStateText(reader, state), 0);
    QSVRX_DeleteReader(reader);
    // LibraryVersionText takes the library's version function and returns its text. Here it
    // matches the QSVRX minimum.
    EXPECT_EQ("07.06.00", LibraryVersionText(&QSVRX_GetDLLVersion));
}

}  // namespace
