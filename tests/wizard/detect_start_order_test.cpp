// "Detect" pressed at once after Next, both as keys from the keyboard, before the Detect page's
// start-up has run: the search goes to the port that the settings file names and lists the
// reader by the master database, so the start-up ran first; and the start-up's timer and its
// take-over of the connection, arriving while the search runs, do nothing (the reader object
// belongs to the search until it ends). The start-up timer is held back until the test lets it
// through, so Detect always comes first; a reader that asks for a login holds the search open
// while the timer arrives.
#include <ostream>
#include <string>

#include "platform/ui/test_hooks.h"
#include "tests/ui/desktop_input.h"
#include "tests/wizard/detect_page_fixture.h"
#include "wizard/frame/wizard_messages.h"
#include "wizard/resources/reader_authent_template.h"

namespace detect_test {
namespace {

struct PortCase {
    const char* name;
    Transport transport;
    long baud;                // of a serial line
    std::uint8_t busAddress;  // the reader's on a serial line
    int portType;             // the radio button the settings choose
};

void PrintTo(const PortCase& port, std::ostream* out) {
    *out << port.name;
}

const PortCase kPorts[] = {
    // The slowest of the reported cases: the search probes faster speeds first.
    {"serial", Transport::kSerial, 9600, 7, 0},
    {"USB", Transport::kUsb, 0, 0, 1},
    {"TCP", Transport::kTcp, 0, 0, 2},
};

class DetectBeforeStartUpTest : public DetectPageTest,
                                public ::testing::WithParamInterface<PortCase> {
protected:
    // A reader of type 42 that asks for a login, on the case's port, which the settings file
    // names (and nothing on the page names before the start-up has read it).
    sim::Simulator& StartLockedReader() {
        const PortCase& port = GetParam();
        sim::SimOptions options = ReaderOfType(42);
        options.loginKey = KeyBytes(key);
        if (port.transport == Transport::kSerial) {
            options.baud = port.baud;
            options.busAddress = port.busAddress;
        }
        sim::Simulator& simulator = StartReader(options, port.transport);
        switch (port.transport) {
            case Transport::kSerial:
                WriteSettings("[Port]\r\nType=SERIAL\r\nCOM=" + std::to_string(kSerialPort) +
                              "\r\nBusAdr=" + std::to_string(port.busAddress) + "\r\n");
                break;
            case Transport::kUsb:
                WriteSettings("[Port]\r\nType=USB\r\n");
                break;
            case Transport::kTcp:
                WriteSettings("[Port]\r\nType=TCP\r\nIPAdr=127.0.0.1\r\nIPPort=" +
                              std::to_string(simulator.endpoints().tcpPort) + "\r\n");
                break;
        }
        return simulator;
    }

    static void LogIn(CDialog& login, const std::string& keyText) {
        CWnd& field = *login.GetDlgItem(IDC_AUTHENT_KEY);
        ui::testing::Type(field, keyText);
        ui::testing::LeaveField(field);
        ui::testing::Click(*login.GetDlgItem(IDC_AUTHENT_LOGIN));
    }

    const std::string key = KeyText(32, 0x10);
};

TEST_P(DetectBeforeStartUpTest, SearchesWithWhatTheStartUpReadsAndTheStartUpStaysOutOfTheSearch) {
    const sim::Simulator& simulator = StartLockedReader();
    RunWizard([&] {
        ui::testing::TimerHold startUpHeld;
        ASSERT_TRUE(desktop::TypeKey(Control(IDC_NEXT), {"Return"}));
        ASSERT_EQ(WizardStep::Detect, frame->step);
        // The start-up is due, but has not run: Detect, with the keys' focus, comes first.
        ASSERT_TRUE(
            ui::testing::PumpUntil([&] { return startUpHeld.Holds(Page().GetSafeHwnd()); }));
        ASSERT_EQ(&PageControl(IDC_DETECT), CWnd::GetFocus());

        bool loginAsked = false;
        Dialogs().Then([&](CDialog& login) {
            loginAsked = true;
            // The search waits for the login here. The start-up's timer arrives now, and so
            // does a take-over that the start-up had posted before Detect was pressed.
            EXPECT_TRUE(Page().SearchRuns());
            startUpHeld.Release();
            Page().PostMessage(WM_FWUPD_PAGE_START, 0, 0);
            HandleWhatIsQueued();
            EXPECT_TRUE(Page().SearchRuns());
            EXPECT_TRUE(Rows().empty());
            EXPECT_FALSE(NextEnabled());
            EXPECT_TRUE(MessageTexts().empty());
            LogIn(login, key);
        });
        ASSERT_TRUE(desktop::TypeKeyHere(*frame, {"Return"}));
        WaitForSearchEnd();

        EXPECT_TRUE(loginAsked);
        EXPECT_TRUE(simulator.LoggedIn());
        EXPECT_EQ(GetParam().portType, Page().portType);
        EXPECT_EQ(std::vector<std::string>{"RV VRX.GH420 | VORN HF Long-Range Reader | 65537 | "
                                           "2.1.0"},
                  Rows());
        EXPECT_TRUE(NextEnabled());
        EXPECT_TRUE(MessageTexts().empty());
        // Nothing of the start-up comes after the search either.
        HandleWhatIsQueued();
        EXPECT_EQ(1u, Rows().size());
        EXPECT_TRUE(NextEnabled());
        ClickCancel();
    });
    EXPECT_EQ(1, simulator.CommandCount(0xAE));  // one login, by the search
}

INSTANTIATE_TEST_SUITE_P(Ports, DetectBeforeStartUpTest, ::testing::ValuesIn(kPorts),
                         [](const ::testing::TestParamInfo<PortCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace detect_test
