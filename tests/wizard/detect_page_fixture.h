// Fixture of the Detect page tests: the wizard over a working folder of its own (settings file,
// a small reader master database written with the program's key), simulated readers started
// in-process on TCP/IP, a pseudo-terminal reached as serial port kSerialPort, or a private
// simulated USB bus, and message boxes answered by a script.
#pragma once

#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "datamodel/hex_text.h"
#include "datamodel/program_keys.h"
#include "platform/path.h"
#include "sim/simulator.h"
#include "tests/wizard/wizard_fixture.h"
#include "wizard/resources/detect_template.h"
#include "xml/master_database.h"

namespace detect_test {

// The serial port number that the tests point at a simulated reader.
inline constexpr int kSerialPort = 42;

enum class Transport { kTcp, kSerial, kUsb };

// Reader types of the test database with their names and families.
struct DatabaseReader {
    std::uint32_t type;
    const char* name;
    const char* family;
};
inline constexpr DatabaseReader kDatabaseReaders[] = {
    {42, "RV VRX.GH420", "HF Long-Range Reader"},    {44, "RV VRX.GH425-A", "HF Long-Range Reader"},
    {82, "VORN doorWISE standard", "Access Reader"}, {83, "RV KDR14.xx", "Desktop Reader"},
    {93, "RV VRX.GHW420", "UHF Long-Range Reader"},  {94, "RV VRX.GHW430", "UHF Long-Range Reader"},
};

// A login key of `bytes` bytes counting up from `first`, as hexadecimal text.
inline std::string KeyText(std::size_t bytes, std::uint8_t first) {
    std::string text;
    for (std::size_t index = 0; index < bytes; ++index) {
        std::string pair;
        const unsigned char byte = static_cast<unsigned char>(first + index);
        QsdmBytesToHexString(&byte, 1, &pair);
        text += pair;
    }
    return text;
}

// The bytes of a key given as hexadecimal text.
inline std::vector<std::uint8_t> KeyBytes(const std::string& text) {
    std::vector<std::uint8_t> bytes(text.size() / 2);
    QsdmHexTextToBytes(text.data(), static_cast<int>(text.size()), bytes.data(),
                       static_cast<int>(bytes.size()));
    return bytes;
}

// The reader entries of the test database.
inline MasterDbMap DatabaseReaders() {
    MasterDbMap readers;
    for (const DatabaseReader& known : kDatabaseReaders) {
        MasterDbEntry entry;
        entry.typeNumber = known.type;
        entry.classNumber = 1;
        entry.name = known.name;
        entry.family = known.family;
        entry.hasSerial = entry.hasUsb = entry.hasTcp = true;
        entry.controllers.emplace(kMasterDbControllerRfc,
                                  MasterDbController{kMasterDbControllerRfc, {}});
        readers.emplace(known.type, entry);
    }
    return readers;
}

class DetectPageTest : public WizardFrameTest {
protected:
    void SetUp() override {
        WizardFrameTest::SetUp();
        ::setenv("VORN_USB_BUS", usbBus.Path().c_str(), 1);
        // Until a test starts a serial reader, the port leads nowhere.
        SetSerialPort(logFolder.File("no-such-port"));
        engine->settings.databaseFolder = platform::PathAppend(logFolder.Path(), "xml-database");
        WriteDatabase(engine->settings.databaseFolder);
    }
    void TearDown() override {
        if (reader.IsConnected()) {
            reader.Disconnect();
        }
        WizardFrameTest::TearDown();
        simulators.clear();
        ::unsetenv("VORN_USB_BUS");
        ::unsetenv(SerialPortVariable().c_str());
    }

    static std::string SerialPortVariable() { return "VORN_COM" + std::to_string(kSerialPort); }
    void SetSerialPort(const std::string& path) {
        ::setenv(SerialPortVariable().c_str(), path.c_str(), 1);
    }

    static void WriteDatabase(const std::string& folder) {
        std::filesystem::create_directories(folder);
        QSRD_XmlParser_ReaderMasterDatabase database;
        database.ReaderMap = DatabaseReaders();
        const std::string file =
            platform::PathAppend(folder, QSRD_XmlParser_ReaderMasterDatabase::kFileName);
        ASSERT_EQ(0, database.WriteDocument(file, "", "", program_keys::MasterDatabaseKey()));
    }

    static sim::SimOptions ReaderOfType(std::uint32_t readerType) {
        sim::SimOptions options;
        options.readerType = readerType;
        options.rebootMs = 300;
        options.baud = 921600;  // the serial search's first probe
        return options;
    }

    // Starts a simulated reader on `transport`; a serial one becomes port kSerialPort, which
    // must happen before the wizard opens (the page lists the ports when it is made).
    sim::Simulator& StartReader(sim::SimOptions options, Transport transport) {
        switch (transport) {
            case Transport::kTcp:
                options.tcp = true;
                break;
            case Transport::kSerial:
                options.ptyLink = logFolder.File("ttyVORN" + std::to_string(simulators.size()));
                break;
            case Transport::kUsb:
                options.usbBus = usbBus.Path();
                break;
        }
        simulators.push_back(std::make_unique<sim::Simulator>(options));
        EXPECT_EQ("", simulators.back()->Start());
        if (transport == Transport::kSerial) {
            SetSerialPort(options.ptyLink);
        }
        return *simulators.back();
    }

    QSDM_FwUpdDlgDetect& Page() { return *frame->detectPage; }
    CWnd& PageControl(int id) {
        CWnd* control = Page().GetDlgItem(id);
        EXPECT_NE(nullptr, control) << "control " << id;
        return *control;
    }
    void ClickOnPage(int id) { ui::testing::Click(PageControl(id)); }

    // Next from the Welcome page, then the page's start-up after its 200 ms.
    void OpenDetectPage() {
        Click(IDC_NEXT);
        ASSERT_EQ(WizardStep::Detect, frame->step);
        WaitForStartUp();
    }
    // Back to the Welcome page and Next again: the page starts up anew.
    void ReopenDetectPage() {
        Click(IDC_BACK);
        OpenDetectPage();
    }
    // The start-up has read the database (or shown why it could not) and handled what it
    // posted to itself.
    void WaitForStartUp() {
        const std::size_t boxesBefore = boxes.Calls().size();
        frame->masterDatabase.ClearDatabase();
        ASSERT_TRUE(ui::testing::PumpUntil([&] {
            return !frame->masterDatabase.ReaderMap.empty() || boxes.Calls().size() > boxesBefore;
        }));
        HandleWhatIsQueued();
    }

    // "Detect", and its search up to its end (its message boxes answered).
    void Detect() {
        ClickOnPage(IDC_DETECT);
        WaitForSearchEnd();
    }
    void WaitForSearchEnd() {
        EXPECT_TRUE(
            ui::testing::PumpUntil([&] { return !Page().SearchRuns(); }, std::chrono::seconds(60)));
    }
    void SelectPort(int radioId) { ClickOnPage(radioId); }
    void SetTcpTarget(const sim::Simulator& simulator) {
        Page().ipAddressCtrl.SetAddress(127, 0, 0, 1);
        PageControl(IDC_TCP_PORT).SetWindowText(std::to_string(simulator.endpoints().tcpPort));
    }

    bool NextEnabled() { return Control(IDC_NEXT).IsWindowEnabled() != FALSE; }

    std::vector<std::string> MessageTexts() {
        std::vector<std::string> texts;
        for (const ui::testing::MessageBoxCall& call : boxes.Calls()) {
            texts.push_back(call.text);
        }
        return texts;
    }

    std::string SettingsText() { return logFolder.Read("VORNFlashWizard.ini"); }
    void WriteSettings(const std::string& text) { logFolder.Write("VORNFlashWizard.ini", text); }

    ui::testing::MessageBoxScript boxes;
    TempFolder usbBus;
    std::vector<std::unique_ptr<sim::Simulator>> simulators;
};

}  // namespace detect_test
