// The Detect page at the keyboard, keys typed through the X server: Tab and Shift+Tab into the
// port radios land on the checked one, and the arrow keys change the port type from there as a
// click does; an address and a TCP port typed in full reach the reader, and a letter typed into
// the selected port number leaves it selected; an address pasted into the address reaches the
// reader too.
#include <wx/textctrl.h>
#include <wx/window.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "tests/ui/desktop_input.h"
#include "tests/wizard/detect_page_fixture.h"

namespace detect_test {
namespace {

const desktop::Key kTab{"Tab"};
const desktop::Key kShiftTab{"Tab", false, false, true};
const desktop::Key kSelectAll{"a", false, true, false};
const desktop::Key kPaste{"v", false, true, false};

class DetectKeyboardTest : public DetectPageTest {
protected:
    std::string TypedAddress() {
        BYTE fields[4] = {};
        const int filled =
            Page().ipAddressCtrl.GetAddress(fields[0], fields[1], fields[2], fields[3]);
        return std::to_string(fields[0]) + "." + std::to_string(fields[1]) + "." +
               std::to_string(fields[2]) + "." + std::to_string(fields[3]) + " (" +
               std::to_string(filled) + " filled)";
    }
    CEdit& TcpPortField() { return static_cast<CEdit&>(PageControl(IDC_TCP_PORT)); }
    static int FocusedId() {
        CWnd* focus = CWnd::GetFocus();
        return focus != nullptr ? focus->GetDlgCtrlID() : 0;
    }
    bool Enabled(int id) { return PageControl(id).IsWindowEnabled() != FALSE; }
    bool Checked(int id) {
        return static_cast<CButton&>(PageControl(id)).GetCheck() == BST_CHECKED;
    }
};

TEST_F(DetectKeyboardTest, TabLandsOnTheCheckedPortTypeAndTheArrowsChangeItAsAClickDoes) {
    const sim::Simulator& simulator = StartReader(ReaderOfType(83), Transport::kTcp);
    RunWizard([&] {
        OpenDetectPage();
        SelectPort(IDC_PORT_TCP);
        SetTcpTarget(simulator);
        Detect();
        ASSERT_EQ(1u, Rows().size());
        CWnd* tcp = &PageControl(IDC_PORT_TCP);
        ASSERT_TRUE(desktop::TypeKey(PageControl(IDC_DETECT), kTab));
        EXPECT_EQ(IDC_PORT_TCP, FocusedId());
        ASSERT_TRUE(desktop::TypeKey(PageControl(IDC_IP_ADDRESS), kShiftTab));
        EXPECT_EQ(IDC_PORT_TCP, FocusedId());
        // Landing changes nothing.
        EXPECT_TRUE(Checked(IDC_PORT_TCP));
        EXPECT_EQ(1u, Rows().size());
        EXPECT_TRUE(NextEnabled());

        // From the last radio Down goes no further; Up and Down then move and check, and each
        // change does what a click does: the port's controls, the setting, an empty list.
        struct Move {
            const char* key;
            int lands;
            const char* type;
            bool comPort;
            bool ipAddress;
        };
        const Move moves[] = {{"Down", IDC_PORT_TCP, "TCP", false, true},
                              {"Up", IDC_PORT_USB, "USB", false, false},
                              {"Up", IDC_PORT_COM, "SERIAL", true, false},
                              {"Down", IDC_PORT_USB, "USB", false, false},
                              {"Down", IDC_PORT_TCP, "TCP", false, true}};
        for (const Move& move : moves) {
            SCOPED_TRACE(std::string(move.key) + " to " + move.type);
            ASSERT_TRUE(desktop::TypeKeyHere(*tcp, {move.key}));
            EXPECT_EQ(move.lands, FocusedId());
            EXPECT_TRUE(Checked(move.lands));
            EXPECT_EQ(move.comPort, Enabled(IDC_COM_PORT));
            EXPECT_EQ(move.ipAddress, Enabled(IDC_IP_ADDRESS));
            EXPECT_EQ(move.ipAddress, Enabled(IDC_TCP_PORT));
            EXPECT_NE(std::string::npos,
                      SettingsText().find(std::string("Type=") + move.type + "\n"));
            const bool unchanged = move.lands == IDC_PORT_TCP && &move == &moves[0];
            EXPECT_EQ(unchanged ? 1u : 0u, Rows().size());
            EXPECT_EQ(unchanged, NextEnabled());
        }
        ClickCancel();
    });
}

// From the TCP/IP radio Tab goes into the address; each address typed there fills its four
// fields. Then Tab to the port, whose selected number a stray letter leaves selected, and Enter
// detects the reader at what was typed.
TEST_F(DetectKeyboardTest, AnAddressAndAPortTypedOnTheKeyboardReachTheReader) {
    const sim::Simulator& simulator = StartReader(ReaderOfType(83), Transport::kTcp);
    RunWizard([&] {
        OpenDetectPage();
        SelectPort(IDC_PORT_TCP);
        CWnd& tcp = PageControl(IDC_PORT_TCP);
        const std::pair<const char*, const char*> addresses[] = {
            {"127.0.0.1", "127.0.0.1 (4 filled)"},
            {"192168001002", "192.168.1.2 (4 filled)"},
            {"10.20.30.40", "10.20.30.40 (4 filled)"},
            {"127.0.0.1", "127.0.0.1 (4 filled)"},
        };
        for (const auto& [typed, shown] : addresses) {
            SCOPED_TRACE(typed);
            Page().ipAddressCtrl.SetAddress(192, 168, 0, 0);
            ASSERT_TRUE(desktop::TypeKey(tcp, kTab));
            EXPECT_EQ(IDC_IP_ADDRESS, FocusedId());
            ASSERT_TRUE(desktop::TypeTextHere(tcp, typed));
            EXPECT_EQ(shown, TypedAddress());
        }

        CEdit& port = TcpPortField();
        port.SetWindowText("10599");
        ASSERT_TRUE(desktop::TypeKeyHere(tcp, kTab));
        ASSERT_EQ(IDC_TCP_PORT, FocusedId());
        ASSERT_TRUE(desktop::TypeKeyHere(port, kSelectAll));
        ASSERT_TRUE(desktop::TypeTextHere(port, "a"));
        int start = -1;
        int end = -1;
        port.GetSel(start, end);
        EXPECT_EQ("10599", port.GetWindowText());
        EXPECT_EQ(0, start);
        EXPECT_EQ(5, end);
        ASSERT_TRUE(desktop::TypeTextHere(port, "b10571"));
        EXPECT_EQ("10571", port.GetWindowText());

        const std::string portText = std::to_string(simulator.endpoints().tcpPort);
        ASSERT_TRUE(desktop::TypeKeyHere(port, kSelectAll));
        ASSERT_TRUE(desktop::TypeTextHere(port, "x" + portText));
        ASSERT_TRUE(desktop::TypeKeyHere(port, {"Return"}));
        WaitForSearchEnd();
        EXPECT_EQ(1u, Rows().size());
        EXPECT_TRUE(MessageTexts().empty());
        EXPECT_EQ("127.0.0.1", g_ConnectionSettings.ipAddress);
        EXPECT_EQ(static_cast<std::uint32_t>(simulator.endpoints().tcpPort),
                  g_ConnectionSettings.ipPort);
        EXPECT_NE(std::string::npos,
                  SettingsText().find("IPAdr=127.0.0.1\nIPPort=" + portText + "\n"));
        ClickCancel();
    });
}

// An address copied elsewhere, with what surrounded it on its line, and pasted into the address
// by Ctrl+V or by a middle click on one of its fields fills the four fields, and Detect finds the
// reader there.
TEST_F(DetectKeyboardTest, AnAddressPastedIntoTheAddressReachesTheReader) {
    const sim::Simulator& simulator = StartReader(ReaderOfType(83), Transport::kTcp);
    RunWizard([&] {
        OpenDetectPage();
        SelectPort(IDC_PORT_TCP);
        const std::string portText = std::to_string(simulator.endpoints().tcpPort);
        TcpPortField().SetWindowText(portText);
        for (const bool middleClick : {false, true}) {
            SCOPED_TRACE(middleClick ? "middle click" : "Ctrl+V");
            Page().ipAddressCtrl.SetAddress(192, 168, 0, 0);
            ASSERT_TRUE(desktop::TypeKey(PageControl(IDC_PORT_TCP), kTab));
            ASSERT_EQ(IDC_IP_ADDRESS, FocusedId());
            ASSERT_TRUE(desktop::OfferText(" 127.0.0.1\n", middleClick));
            if (middleClick) {
                std::vector<wxTextCtrl*> fields;
                for (wxWindow* child : Page().ipAddressCtrl.GetWxWindow()->GetChildren()) {
                    if (auto* field = dynamic_cast<wxTextCtrl*>(child)) {
                        fields.push_back(field);
                    }
                }
                ASSERT_EQ(4u, fields.size());
                ASSERT_TRUE(desktop::ClickMouse(*fields[2], 2));
            } else {
                ASSERT_TRUE(desktop::TypeKeyHere(PageControl(IDC_IP_ADDRESS), kPaste));
            }
            ui::testing::PumpFor(std::chrono::milliseconds(0));  // what the paste left for later
            ASSERT_EQ("127.0.0.1 (4 filled)", TypedAddress());
            Detect();
            EXPECT_EQ(1u, Rows().size());
            EXPECT_TRUE(MessageTexts().empty());
            EXPECT_EQ("127.0.0.1", g_ConnectionSettings.ipAddress);
            EXPECT_NE(std::string::npos,
                      SettingsText().find("IPAdr=127.0.0.1\nIPPort=" + portText + "\n"));
        }
        ClickCancel();
    });
}

}  // namespace
}  // namespace detect_test
