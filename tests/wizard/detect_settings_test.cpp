// The Detect page's start-up: the settings file written with its defaults, the values read from
// it (bounded, range-checked, refused when too long), the reader master database that cannot be
// read, the open connection taken over, and what a change of the port controls clears.
#include <wx/textctrl.h>
#include <wx/window.h>

#include <array>
#include <filesystem>

#include "tests/platform/test_output.h"
#include "tests/ui/shown_message_box.h"
#include "tests/wizard/detect_page_fixture.h"

namespace detect_test {
namespace {

class DetectSettingsTest : public DetectPageTest {
protected:
    std::string ComSelection() {
        CComboBox& combo = Page().comPortCombo;
        return combo.GetLBText(combo.GetCurSel());
    }
    std::string IpAddress() {
        std::array<BYTE, 4> fields{};
        Page().ipAddressCtrl.GetAddress(fields[0], fields[1], fields[2], fields[3]);
        return FormatIpAddress(fields);
    }
    bool Enabled(int id) { return PageControl(id).IsWindowEnabled() != FALSE; }
};

TEST_F(DetectSettingsTest, WithoutASettingsFileTheFirstStartWritesEveryDefaultInOrder) {
    RunWizard([&] {
        OpenDetectPage();
        EXPECT_EQ(
            "[Port]\nType=SERIAL\nCOM=1\nRTS=OFF\nDTR=OFF\nBusAdr=255\nIPAdr=\nIPPort=10001\n",
            SettingsText());
        // The defaults wait for the next start, but for the bus address.
        EXPECT_EQ("-", ComSelection());
        EXPECT_EQ("255", PageControl(IDC_BUS_ADDRESS).GetWindowText());
        EXPECT_EQ("192.168.0.0", IpAddress());
        EXPECT_FALSE(NextEnabled());
        EXPECT_TRUE(Page().readerList.GetItemCount() == 0);
        // A second start finds every key and writes nothing.
        ReopenDetectPage();
        EXPECT_EQ(
            "[Port]\nType=SERIAL\nCOM=1\nRTS=OFF\nDTR=OFF\nBusAdr=255\nIPAdr=\nIPPort=10001\n",
            SettingsText());
        EXPECT_TRUE(MessageTexts().empty());
        ClickCancel();
    });
}

// What the start makes of one value of section "Port"; the other keys hold values that change
// nothing. A value longer than its key allows is refused whole: "0423", "2555",
// "00000000010.0.0.7777" and twenty nines would each mean something once cut to the bound.
struct SettingsCase {
    const char* key;
    const char* value;
    // Expected afterwards (before the start: serial, no COM port, lines off, bus address 9,
    // TCP port 1234).
    std::uint32_t portType;
    const char* comSelection;
    bool rts;
    bool dtr;
    const char* busAddress;
    const char* ipAddress;
    const char* tcpPort;
};

const SettingsCase kSettingsCases[] = {
    {"Type", "USB", 1, "-", false, false, "9", "192.168.0.0", "1234"},
    {"Type", "TCP", 2, "-", false, false, "9", "192.168.0.0", "1234"},
    {"Type", "tcp", 0, "-", false, false, "9", "192.168.0.0", "1234"},
    {"Type", "SERIALSERIALSERIAL", 0, "-", false, false, "9", "192.168.0.0", "1234"},
    {"COM", "42", 0, "42", false, false, "9", "192.168.0.0", "1234"},
    {"COM", "7", 0, "-", false, false, "9", "192.168.0.0", "1234"},
    {"COM", "0423", 0, "-", false, false, "9", "192.168.0.0", "1234"},
    {"COM", "x", 0, "-", false, false, "9", "192.168.0.0", "1234"},
    {"RTS", "1", 0, "-", true, false, "9", "192.168.0.0", "1234"},
    {"RTS", "ON", 0, "-", false, false, "9", "192.168.0.0", "1234"},
    {"DTR", "1", 0, "-", false, true, "9", "192.168.0.0", "1234"},
    {"DTR", "0", 0, "-", false, false, "9", "192.168.0.0", "1234"},
    {"BusAdr", "300", 0, "-", false, false, "44", "192.168.0.0", "1234"},
    {"BusAdr", "0", 0, "-", false, false, "0", "192.168.0.0", "1234"},
    {"BusAdr", "2555", 0, "-", false, false, "9", "192.168.0.0", "1234"},
    {"BusAdr", "-1", 0, "-", false, false, "9", "192.168.0.0", "1234"},
    {"IPAdr", "10.0.0.7", 0, "-", false, false, "9", "10.0.0.7", "1234"},
    {"IPAdr", "300.1.2.3", 0, "-", false, false, "9", "0.1.2.3", "1234"},
    {"IPAdr", "1.2.3", 0, "-", false, false, "9", "192.168.0.0", "1234"},
    {"IPAdr", "1.2.3.4.5", 0, "-", false, false, "9", "192.168.0.0", "1234"},
    {"IPAdr", "00000000010.0.0.7777", 0, "-", false, false, "9", "192.168.0.0", "1234"},
    {"IPPort", "4001", 0, "-", false, false, "9", "192.168.0.0", "4001"},
    {"IPPort", "70000", 0, "-", false, false, "9", "192.168.0.0", "0"},
    {"IPPort", "99999999999999999999", 0, "-", false, false, "9", "192.168.0.0", "1234"},
    {"IPPort", "port", 0, "-", false, false, "9", "192.168.0.0", "1234"},
};

std::string SettingsWith(const SettingsCase& setting) {
    const std::pair<const char*, const char*> defaults[] = {
        {"Type", "SERIAL"}, {"COM", "-"},      {"RTS", "OFF"},    {"DTR", "OFF"},
        {"BusAdr", "9"},    {"IPAdr", "junk"}, {"IPPort", "1234"}};
    std::string text = "[Port]\n";
    for (const auto& [key, value] : defaults) {
        text += std::string(key) + "=" +
                (std::string(key) == setting.key ? setting.value : std::string(value)) + "\n";
    }
    return text;
}

TEST_F(DetectSettingsTest, EachValueIsReadAsItsKeyAllowsAndATooLongOneIsRefused) {
    // Port 42 leads to a simulated reader, so that the COM list offers it.
    StartReader(ReaderOfType(83), Transport::kSerial);
    RunWizard([&] {
        for (const SettingsCase& setting : kSettingsCases) {
            SCOPED_TRACE(std::string(setting.key) + "=" + setting.value);
            // A bus address no case ends with, so that the field changes in every case.
            if (frame->step == WizardStep::Detect) {
                PageControl(IDC_BUS_ADDRESS).SetWindowText("8");
            }
            g_ConnectionSettings.portType = 0;
            g_ConnectionSettings.comPort = 0;
            g_ConnectionSettings.rts = false;
            g_ConnectionSettings.dtr = false;
            g_ConnectionSettings.busAddress = 9;
            g_ConnectionSettings.ipPort = 1234;
            Page().ipAddressCtrl.SetAddress(192, 168, 0, 0);
            const std::string written = SettingsWith(setting);
            WriteSettings(written);
            if (frame->step == WizardStep::Detect) {
                ReopenDetectPage();
            } else {
                OpenDetectPage();
            }
            EXPECT_EQ(setting.portType, g_ConnectionSettings.portType);
            EXPECT_EQ(static_cast<int>(setting.portType), Page().portType);
            EXPECT_EQ(setting.comSelection, ComSelection());
            EXPECT_EQ(setting.rts, g_ConnectionSettings.rts);
            EXPECT_EQ(setting.dtr, g_ConnectionSettings.dtr);
            EXPECT_EQ(setting.busAddress, PageControl(IDC_BUS_ADDRESS).GetWindowText());
            EXPECT_EQ(setting.ipAddress, IpAddress());
            EXPECT_EQ(setting.tcpPort, PageControl(IDC_TCP_PORT).GetWindowText());
            // Values are taken, never rewritten, whatever they hold; only the bus address
            // follows its field, which writes what it shows.
            const std::size_t bus = written.find("BusAdr=");
            const std::string expectedText = written.substr(0, bus) +
                                             "BusAdr=" + setting.busAddress +
                                             written.substr(written.find('\n', bus));
            EXPECT_EQ(expectedText, SettingsText());
        }
        EXPECT_TRUE(MessageTexts().empty());
        ClickCancel();
    });
}

TEST_F(DetectSettingsTest, PortTypesEnableTheirControlsAndAChangeClearsTheListAndWritesTheFile) {
    const sim::Simulator& simulator = StartReader(ReaderOfType(83), Transport::kTcp);
    RunWizard([&] {
        OpenDetectPage();
        struct Expected {
            int radio;
            const char* type;
            bool com, ip, tcp, bus, more;
        };
        const Expected kTypes[] = {
            {IDC_PORT_TCP, "TCP", false, true, true, false, false},
            {IDC_PORT_USB, "USB", false, false, false, false, false},
            {IDC_PORT_COM, "SERIAL", true, false, false, true, true},
        };
        for (const Expected& expected : kTypes) {
            SCOPED_TRACE(expected.type);
            SelectPort(IDC_PORT_TCP);
            SetTcpTarget(simulator);
            Detect();
            ASSERT_EQ(1u, Rows().size());
            ASSERT_TRUE(NextEnabled());
            SelectPort(expected.radio);
            EXPECT_TRUE(Rows().empty());
            EXPECT_FALSE(NextEnabled());
            EXPECT_NE(std::string::npos,
                      SettingsText().find(std::string("Type=") + expected.type + "\n"));
            EXPECT_EQ(expected.com, Enabled(IDC_COM_PORT));
            EXPECT_EQ(expected.ip, Enabled(IDC_IP_ADDRESS));
            EXPECT_EQ(expected.tcp, Enabled(IDC_TCP_PORT));
            EXPECT_EQ(expected.bus, Enabled(IDC_BUS_ADDRESS));
            EXPECT_EQ(expected.more, Enabled(IDC_MORE_OPTIONS));
        }
        // A new bus address (put in by the page itself, as the field is disabled for
        // TCP/IP): the same, and the file keeps it.
        SelectPort(IDC_PORT_TCP);
        Detect();
        ASSERT_TRUE(NextEnabled());
        PageControl(IDC_BUS_ADDRESS).SetWindowText("17");
        EXPECT_TRUE(Rows().empty());
        EXPECT_FALSE(NextEnabled());
        EXPECT_EQ(17, g_ConnectionSettings.busAddress);
        EXPECT_NE(std::string::npos, SettingsText().find("BusAdr=17\n"));
        EXPECT_TRUE(MessageTexts().empty());
        ClickCancel();
    });
}

// A settings file that cannot be saved (here: set read-only) is said once, however many
// writes fail; the file is left as it was and the page goes on with the values it holds.
TEST_F(DetectSettingsTest, ASettingsFileThatCannotBeSavedIsToldOnceAndLeftAlone) {
    const std::string kept = "[Port]\nType=SERIAL\n";
    WriteSettings(kept);
    std::filesystem::permissions(logFolder.File("VORNFlashWizard.ini"),
                                 std::filesystem::perms(0444));
    RunWizard([&] {
        OpenDetectPage();  // the missing keys' defaults cannot be written
        SelectPort(IDC_PORT_TCP);
        SelectPort(IDC_PORT_USB);
        EXPECT_EQ(1, g_ConnectionSettings.portType);
        ReopenDetectPage();
        ClickCancel();
    });
    const std::vector<std::string> texts = MessageTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "The settings could not be saved in\n" +
                            logFolder.File("VORNFlashWizard.ini") +
                            "\n\nThe choices made now hold until the wizard is closed.");
    EXPECT_EQ(SettingsText(), kept);
}

TEST_F(DetectSettingsTest, ADatabaseThatCannotBeReadIsShownAndNothingIsAdoptedOrEnabled) {
    const sim::Simulator& simulator = StartReader(ReaderOfType(83), Transport::kTcp);
    ASSERT_EQ(0, reader.ConnectTcp("127.0.0.1", simulator.endpoints().tcpPort));
    ASSERT_NE(nullptr, reader.ReadCompleteReaderInfo(1));
    // One byte changed breaks the checksum.
    const std::string database = platform::PathAppend(
        engine->settings.databaseFolder, QSRD_XmlParser_ReaderMasterDatabase::kFileName);
    std::string text = logFolder.Read("xml-database/PrimeSet_ReaderMasterDatabase.xml");
    const std::size_t name = text.find("RV KDR14.xx");
    ASSERT_NE(std::string::npos, name);
    text[name + 3] = 'Q';
    logFolder.Write("xml-database/PrimeSet_ReaderMasterDatabase.xml", text);
    RunWizard([&] {
        OpenDetectPage();
        const std::vector<std::string> texts = MessageTexts();
        ASSERT_EQ(1u, texts.size());
        EXPECT_EQ("Database file " + database + " cannot be read.\n" + reader.ErrorTextOf(-146),
                  texts[0]);
        EXPECT_TRUE(Rows().empty());
        EXPECT_FALSE(NextEnabled());
        EXPECT_TRUE(frame->masterDatabase.ReaderMap.empty());
        // Every start tells it again.
        ReopenDetectPage();
        EXPECT_EQ(2u, MessageTexts().size());
        EXPECT_FALSE(NextEnabled());
        ClickCancel();
    });
}

// The same message for a database in a folder with a long right-to-left name, in the box the
// user sees: it breaks inside the name, and every line reads left to right, as the message does
// unbroken, with every character shown.
TEST_F(DetectSettingsTest, ADatabaseInAFolderWithAHebrewNameIsToldInLinesThatReadLeftToRight) {
    const std::string name = shown_box::Repeated("שלום", 30);
    engine->settings.databaseFolder =
        platform::PathAppend(platform::PathAppend(logFolder.Path(), name), "xml-database");
    RunWizard([&] {
        OpenDetectPage();
        ClickCancel();
    });
    const std::vector<std::string> texts = MessageTexts();
    ASSERT_EQ(1u, texts.size());
    ASSERT_NE(std::string::npos, texts[0].find("/" + name + "/xml-database/")) << texts[0];

    const shown_box::ShownBox shown = shown_box::ShowPastScript(
        texts[0], "VORNFlashWizard",
        vorn_test::TestOutputFile(VORN_WIZARD_TEST_OUTPUT, "database-message.png"));
    ASSERT_TRUE(shown.found);
    EXPECT_EQ("", shown.hidden);
    EXPECT_GT(shown.lines.size(), 2u);
    EXPECT_EQ(shown_box::Printed(texts[0]), shown_box::Printed(shown.lines));
    ASSERT_EQ(shown.lines.size(), shown.rightToLeft.size());
    for (std::size_t line = 0; line < shown.lines.size(); ++line) {
        EXPECT_FALSE(shown.rightToLeft[line]) << "\"" << shown.lines[line] << "\"";
    }
}

TEST_F(DetectSettingsTest, AnOpenConnectionIsListedAgainAtOnceWithoutAReaderCommand) {
    sim::Simulator& simulator = StartReader(ReaderOfType(83), Transport::kTcp);
    ASSERT_EQ(0, reader.ConnectTcp("127.0.0.1", simulator.endpoints().tcpPort));
    ASSERT_NE(nullptr, reader.ReadCompleteReaderInfo(1));
    const int commandsBefore = simulator.CommandCount(0x66) + simulator.CommandCount(0x65);
    RunWizard([&] {
        OpenDetectPage();
        EXPECT_EQ(commandsBefore, simulator.CommandCount(0x66) + simulator.CommandCount(0x65));
        EXPECT_EQ(std::vector<std::string>{"RV KDR14.xx | VORN Desktop Reader | 65537 | 2.1.0"},
                  Rows());
        EXPECT_TRUE(NextEnabled());
        EXPECT_EQ(2, Page().portType);
        EXPECT_EQ("127.0.0.1", IpAddress());
        EXPECT_EQ(std::to_string(simulator.endpoints().tcpPort),
                  PageControl(IDC_TCP_PORT).GetWindowText());
        EXPECT_FALSE(Enabled(IDC_COM_PORT));
        EXPECT_TRUE(Enabled(IDC_TCP_PORT));
        EXPECT_EQ("TCP/IP", frame->portText);
        EXPECT_EQ("RV KDR14.xx", frame->readerName);
        EXPECT_EQ(83u, engine->readerInfo.GetReaderType());
        ClickCancel();
    });
}

TEST_F(DetectSettingsTest, LeavingThePageBeforeItsStartLeavesTheOtherPageAlone) {
    RunWizard([&] {
        Click(IDC_NEXT);
        Click(IDC_BACK);
        ui::testing::PumpFor(std::chrono::milliseconds(400));
        EXPECT_EQ(WizardStep::Welcome, frame->step);
        EXPECT_TRUE(NextEnabled());
        EXPECT_TRUE(MessageTexts().empty());
        ClickCancel();
    });
}

}  // namespace
}  // namespace detect_test
