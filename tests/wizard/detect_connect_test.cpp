// "Detect" on each kind of port against simulated readers: a serial port (a pseudo-terminal
// mapped to a port number, in every locale that users run), USB with no, one and two devices,
// and TCP/IP; the failures that end a detection; the click on one of several USB readers; and
// the serial options dialog.
#include <clocale>

#include "reader/qsusb.h"
#include "tests/platform/user_locale.h"
#include "tests/wizard/detect_page_fixture.h"
#include "wizard/dialogs/serial_options_dialog.h"
#include "wizard/resources/serial_options_template.h"

namespace detect_test {
namespace {

// Adds two helpers to the Detect page fixture: a list of the handles that the USB library holds
// open, and selection of a serial port entry by its exact text.
class DetectConnectTest : public DetectPageTest {
protected:
    // The handles the USB library holds open, in its own order.
    static std::vector<int> OpenUsbDevices() {
        // The walk starts at handle 0 and passes each returned handle back in to get the next one;
        // any result of zero or below ends it, so a library with nothing open gives an empty
        // vector.
        std::vector<int> handles;
        for (int handle = QSUSB_GetDeviceList(0); handle > 0;
             handle = QSUSB_GetDeviceList(handle)) {
            handles.push_back(handle);
        }
        return handles;
    }
    // Searches the whole list, since -1 starts the search before the first entry. A text that
    // isn't listed fails the test and returns from this helper before anything is selected.
    void SelectComPort(const std::string& text) {
        CComboBox& combo = Page().comPortCombo;
        const int entry = combo.FindStringExact(-1, text);
        ASSERT_GE(entry, 0) << text;
        ui::testing::SelectEntry(combo, entry);
    }
};

// In every locale that users run, as the wizard takes it from them (the characters only).
using SerialDetectInEveryLocale = vorn_test::InUserLocale<DetectConnectTest, LC_CTYPE>;

// Runs once per user locale with only LC_CTYPE switched, to check that the serial detection and
// the settings file do not depend on the characters' locale.
TEST_P(SerialDetectInEveryLocale, ASerialReaderIsFoundAndListedWithTheBusAddressItAnswered) {
    ASSERT_TRUE(locale_.Set());
    sim::SimOptions options = ReaderOfType(42);
    // The reader's address differs from the broadcast address the page asks with, so its takeover
    // shows in the reader, the settings, the field and the file.
    options.busAddress = 3;
    StartReader(options, Transport::kSerial);
    RunWizard([&] {
        OpenDetectPage();
        SelectComPort(std::to_string(kSerialPort));
        // Choosing the port alone already writes it to the settings file, before any detection.
        EXPECT_NE(std::string::npos, SettingsText().find("COM=42\n"));
        EXPECT_EQ(static_cast<std::uint32_t>(kSerialPort), g_ConnectionSettings.comPort);
        Detect();
        // A row is name, family, device ID in decimal and firmware, joined by " | ".
        EXPECT_EQ(std::vector<std::string>{"RV VRX.GH420 | VORN HF Long-Range Reader | 65537 | "
                                           "2.1.0"},
                  Rows());
        EXPECT_TRUE(NextEnabled());
        EXPECT_TRUE(reader.IsConnected());
        // The reader answered the broadcast address with its own, which the page takes over.
        EXPECT_EQ(3, reader.GetBusAddress());
        EXPECT_EQ(3, g_ConnectionSettings.busAddress);
        EXPECT_EQ("3", PageControl(IDC_BUS_ADDRESS).GetWindowText());
        EXPECT_NE(std::string::npos, SettingsText().find("BusAdr=3\n"));
        EXPECT_EQ("COM42", frame->portText);
        // The settings store the port type as a number: 0 for serial here, 1 for USB and 2 for
        // TCP/IP in the tests below.
        EXPECT_EQ(0u, g_ConnectionSettings.portType);
        EXPECT_EQ(42u, engine->readerInfo.GetReaderType());
        EXPECT_TRUE(MessageTexts().empty());
        ClickCancel();
    });
}

INSTANTIATE_TEST_SUITE_P(Locales, SerialDetectInEveryLocale,
                         ::testing::ValuesIn(vorn_test::kUserLocales), vorn_test::LocaleTestName);

// Entry 0 of the port list leads to port number 0. The message is the page's text followed by the
// library's own text for error -106.
TEST_F(DetectConnectTest, TheSerialEntryNoneTriesPortZeroAndTellsTheLibrarysError) {
    RunWizard([&] {
        OpenDetectPage();
        ui::testing::SelectEntry(Page().comPortCombo, 0);
        Detect();
        const std::vector<std::string> texts = MessageTexts();
        ASSERT_EQ(1u, texts.size());
        EXPECT_EQ(std::string("The opening of the serial port failed.\nError in Modul ") +
                      reader.ErrorTextOf(-106),
                  texts[0]);
        EXPECT_FALSE(NextEnabled());
        EXPECT_FALSE(reader.IsConnected());
        ClickCancel();
    });
}

// The first Detect goes to a port with no listener and must fail. The address and port still reach
// the settings file. The second Detect is pointed at the simulator.
TEST_F(DetectConnectTest, ATcpReaderIsListedAndTheAddressIsStoredAlsoWhenNothingAnswers) {
    const sim::Simulator& simulator = StartReader(ReaderOfType(83), Transport::kTcp);
    RunWizard([&] {
        OpenDetectPage();
        SelectPort(IDC_PORT_TCP);
        // Nothing listens on port 1.
        Page().ipAddressCtrl.SetAddress(127, 0, 0, 1);
        PageControl(IDC_TCP_PORT).SetWindowText("1");
        Detect();
        ASSERT_EQ(1u, MessageTexts().size());
        EXPECT_EQ(0u, MessageTexts()[0].find("The connection to the Reader failed.\nError in "
                                             "Modul "));
        EXPECT_NE(std::string::npos, SettingsText().find("IPAdr=127.0.0.1\nIPPort=1\n"));
        EXPECT_FALSE(NextEnabled());

        // Points the address field and port field at the simulator's endpoint.
        SetTcpTarget(simulator);
        Detect();
        EXPECT_EQ(std::vector<std::string>{"RV KDR14.xx | VORN Desktop Reader | 65537 | 2.1.0"},
                  Rows());
        EXPECT_TRUE(NextEnabled());
        const std::string port = std::to_string(simulator.endpoints().tcpPort);
        EXPECT_NE(std::string::npos, SettingsText().find("IPAdr=127.0.0.1\nIPPort=" + port + "\n"));
        EXPECT_EQ("127.0.0.1", g_ConnectionSettings.ipAddress);
        EXPECT_EQ(static_cast<std::uint32_t>(simulator.endpoints().tcpPort),
                  g_ConnectionSettings.ipPort);
        EXPECT_EQ(2u, g_ConnectionSettings.portType);
        EXPECT_EQ("TCP/IP", frame->portText);
        // A successful detection adds no message; the one from the failed attempt is still the
        // only one.
        EXPECT_EQ(1u, MessageTexts().size());
        ClickCancel();
    });
}

// Two simulated readers on TCP/IP. Detecting the second must first close the connection the page
// still holds to the first.
TEST_F(DetectConnectTest, ADetectionClosesTheConnectionItFindsOpenFirst) {
    sim::Simulator& first = StartReader(ReaderOfType(83), Transport::kTcp);
    const sim::Simulator& second = StartReader(ReaderOfType(42), Transport::kTcp);
    RunWizard([&] {
        OpenDetectPage();
        SelectPort(IDC_PORT_TCP);
        SetTcpTarget(first);
        Detect();
        ASSERT_EQ(1u, Rows().size());
        SetTcpTarget(second);
        Detect();
        EXPECT_EQ(std::vector<std::string>{"RV VRX.GH420 | VORN HF Long-Range Reader | 65537 | "
                                           "2.1.0"},
                  Rows());
        EXPECT_TRUE(NextEnabled());
        // The first reader's port is free again: another connection to it is not refused.
        QSDM_VRXReaderModule other;
        EXPECT_EQ(0, other.ConnectTcp("127.0.0.1", first.endpoints().tcpPort));
        other.Disconnect();
        ClickCancel();
    });
}

// Only a TCP/IP simulator runs, so the USB library finds no device.
TEST_F(DetectConnectTest, UsbWithoutADeviceShowsNothingListsNothingAndOffersNothing) {
    const sim::Simulator& simulator = StartReader(ReaderOfType(83), Transport::kTcp);
    RunWizard([&] {
        OpenDetectPage();
        SelectPort(IDC_PORT_TCP);
        SetTcpTarget(simulator);
        Detect();
        ASSERT_TRUE(NextEnabled());
        // The radio button alone would disable Next; the detection must not enable it again.
        Page().portType = 1;
        Page().UpdateData(FALSE);
        Detect();
        EXPECT_TRUE(Rows().empty());
        EXPECT_TRUE(MessageTexts().empty());
        EXPECT_FALSE(NextEnabled());
        // The TCP/IP connection from before is closed by the USB detection even though it finds
        // nothing.
        EXPECT_FALSE(reader.IsConnected());
        ClickCancel();
    });
}

// With a single USB reader, the detection keeps it open, so Next can be pressed without choosing a
// row.
TEST_F(DetectConnectTest, OneUsbReaderStaysConnectedAndEnablesNext) {
    sim::SimOptions options = ReaderOfType(93);
    options.deviceId = 0x0001A2B3;
    StartReader(options, Transport::kUsb);
    RunWizard([&] {
        OpenDetectPage();
        SelectPort(IDC_PORT_USB);
        Detect();
        // The device ID 0x0001A2B3 is listed as 107187. A reader with two firmware parts lists
        // them as "RFC:...; ACC:...".
        EXPECT_EQ(
            std::vector<std::string>{
                "RV VRX.GHW420 | VORN UHF Long-Range Reader | 107187 | RFC:2.1.0; ACC:2.0.0"},
            Rows());
        EXPECT_TRUE(NextEnabled());
        EXPECT_TRUE(reader.IsConnected());
        EXPECT_EQ(0x0001A2B3u, g_ConnectionSettings.usbDeviceId);
        EXPECT_EQ(1u, g_ConnectionSettings.portType);
        EXPECT_EQ("USB", frame->portText);
        // Exactly one USB handle is held, the connected reader's.
        EXPECT_EQ(1u, OpenUsbDevices().size());
        ClickCancel();
    });
}

// With several USB readers, each is read and closed again, and Next waits for a row to be clicked.
// Clicking another row switches the open device.
TEST_F(DetectConnectTest, TwoUsbReadersAreListedClosedAgainAndTheClickedOneIsOpened) {
    sim::SimOptions firstOptions = ReaderOfType(83);
    firstOptions.deviceId = 0x00000011;
    StartReader(firstOptions, Transport::kUsb);
    sim::SimOptions secondOptions = ReaderOfType(42);
    secondOptions.deviceId = 0x00000022;
    StartReader(secondOptions, Transport::kUsb);
    RunWizard([&] {
        OpenDetectPage();
        SelectPort(IDC_PORT_USB);
        Detect();
        EXPECT_EQ(
            (std::vector<std::string>{"RV KDR14.xx | VORN Desktop Reader | 17 | 2.1.0",
                                      "RV VRX.GH420 | VORN HF Long-Range Reader | 34 | 2.1.0"}),
            Rows());
        EXPECT_FALSE(NextEnabled());
        EXPECT_FALSE(reader.IsConnected());
        EXPECT_TRUE(OpenUsbDevices().empty());

        // Rows follow the order of the device IDs: 0x11 is listed as 17 and 0x22 as 34, so row 1
        // is the type 42 reader.
        ui::testing::ClickItem(Page().readerList, 1);
        EXPECT_TRUE(NextEnabled());
        EXPECT_TRUE(reader.IsConnected());
        EXPECT_EQ(0x22u, g_ConnectionSettings.usbDeviceId);
        EXPECT_EQ(42u, engine->readerInfo.GetReaderType());
        EXPECT_EQ("RV VRX.GH420", frame->readerName);
        EXPECT_EQ("VORN HF Long-Range Reader", frame->readerFamily);

        ui::testing::ClickItem(Page().readerList, 0);
        EXPECT_TRUE(NextEnabled());
        EXPECT_EQ(0x11u, g_ConnectionSettings.usbDeviceId);
        EXPECT_EQ(83u, engine->readerInfo.GetReaderType());
        // Switching to row 0 closes the reader from row 1, so the library still holds just one
        // handle.
        EXPECT_EQ(1u, OpenUsbDevices().size());
        EXPECT_TRUE(MessageTexts().empty());
        ClickCancel();
    });
}

// Type 85 is missing from the reader database. The row can be clicked, but the frame names it
// "Unknown Reader" and Next stays disabled.
TEST_F(DetectConnectTest, AClickOnAUsbRowWhoseReaderMayNotBeUpdatedLeavesNextDisabled) {
    sim::SimOptions known = ReaderOfType(83);
    known.deviceId = 0x00000011;
    StartReader(known, Transport::kUsb);
    sim::SimOptions unknown = ReaderOfType(85);  // not in the database
    unknown.deviceId = 0x00000022;
    StartReader(unknown, Transport::kUsb);
    RunWizard([&] {
        OpenDetectPage();
        SelectPort(IDC_PORT_USB);
        Detect();
        ASSERT_EQ(2u, Rows().size());
        ui::testing::ClickItem(Page().readerList, 1);
        EXPECT_FALSE(NextEnabled());
        EXPECT_EQ("Unknown Reader", frame->readerName);
        ClickCancel();
    });
}

TEST_F(DetectConnectTest, AReaderThatDoesNotAnswerIsNotDetected) {
    sim::Simulator& simulator = StartReader(ReaderOfType(83), Transport::kTcp);
    // Handlers for commands 0x65 and 0x66 are replaced by one reply with status 0x84 and no data.
    // With nothing to read, the page reports that no reader was detected.
    simulator.WithReader([](sim::SimulatedReader& reader) {
        for (const std::uint8_t command : {0x65, 0x66}) {
            reader.SetHandler(command, [](const sim::Command&) {
                return sim::Reply{0x84, {}, false};  // a status that brings no data
            });
        }
    });
    RunWizard([&] {
        OpenDetectPage();
        SelectPort(IDC_PORT_TCP);
        SetTcpTarget(simulator);
        Detect();
        EXPECT_EQ(std::vector<std::string>{"No Reader detected"}, MessageTexts());
        EXPECT_TRUE(Rows().empty());
        EXPECT_FALSE(NextEnabled());
        ClickCancel();
    });
}

// The file starts with "OFF" for both lines, a spelling that the dialog reads as unticked and that
// OK writes back as 0.
TEST_F(DetectConnectTest, SerialOptionsOkStoresBothLinesAndCancelChangesNothing) {
    WriteSettings("[Port]\nRTS=OFF\nDTR=OFF\n");
    RunWizard([&] {
        OpenDetectPage();
        const std::string before = SettingsText();
        // Cancel after both boxes were ticked.
        Dialogs().Then([](CDialog& dialog) {
            ui::testing::Click(*dialog.GetDlgItem(IDC_SERIAL_DTR));
            ui::testing::Click(*dialog.GetDlgItem(IDC_SERIAL_RTS));
            ui::testing::Click(*dialog.GetDlgItem(IDCANCEL));
        });
        ClickOnPage(IDC_MORE_OPTIONS);
        // Cancel leaves the settings file exactly as it was, in spite of the ticks.
        EXPECT_EQ(before, SettingsText());
        EXPECT_FALSE(g_ConnectionSettings.dtr);
        EXPECT_FALSE(g_ConnectionSettings.rts);

        // OK without a change writes both keys, "OFF" becoming "0".
        Dialogs().Then([](CDialog& dialog) {
            auto& options = dynamic_cast<QSDM_FwUpdDlgSerialOptions&>(dialog);
            EXPECT_EQ(0, options.dtrChecked);
            ui::testing::Click(*dialog.GetDlgItem(IDOK));
        });
        ClickOnPage(IDC_MORE_OPTIONS);
        // OK writes RTS before DTR, each as 0 or 1, even when nothing was changed.
        EXPECT_NE(std::string::npos, SettingsText().find("RTS=0\nDTR=0\n"));

        // OK with DTR ticked.
        Dialogs().Then([](CDialog& dialog) {
            ui::testing::Click(*dialog.GetDlgItem(IDC_SERIAL_DTR));
            ui::testing::Click(*dialog.GetDlgItem(IDOK));
        });
        ClickOnPage(IDC_MORE_OPTIONS);
        EXPECT_TRUE(g_ConnectionSettings.dtr);
        EXPECT_FALSE(g_ConnectionSettings.rts);
        EXPECT_NE(std::string::npos, SettingsText().find("RTS=0\nDTR=1\n"));

        // The dialog opens with what the settings hold.
        Dialogs().Then([](CDialog& dialog) {
            auto& options = dynamic_cast<QSDM_FwUpdDlgSerialOptions&>(dialog);
            EXPECT_EQ(1, options.dtrChecked);
            EXPECT_EQ(0, options.rtsChecked);
            ui::testing::Click(*dialog.GetDlgItem(IDCANCEL));
        });
        ClickOnPage(IDC_MORE_OPTIONS);
        // The wizard's main dialog plus one serial options dialog for each of the four clicks,
        // which shows that each handler above ran in its own dialog.
        EXPECT_EQ(
            (std::vector<int>{IDD_FWUPD_MAIN, IDD_FWUPD_SERIAL_OPTIONS, IDD_FWUPD_SERIAL_OPTIONS,
                              IDD_FWUPD_SERIAL_OPTIONS, IDD_FWUPD_SERIAL_OPTIONS}),
            Dialogs().TemplateIds());
        ClickCancel();
    });
}

}  // namespace
}  // namespace detect_test
