// The end of an update run in the wizard, against a simulated reader: what the log view says
// last after a failed run (the update log's verdict, also when the procedure's own last lines
// read well), what the run's logs are once it has ended (the kept update log takes no line of
// the Select File scan after "Next Reader", and the next run on the same connection has its
// protocol log again), and what "Next Reader" lists of the connection the run leaves open and
// what it leaves of the login.
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/file_ops.h"
#include "sim/command_line.h"
#include "sim/sample_firmware/sample_firmware.h"
#include "sim/simulator.h"
#include "tests/wizard/update_page_fixture.h"
#include "wizard/resources/detect_template.h"
#include "wizard/resources/reader_authent_template.h"
#include "xml/fw_update_records.h"

namespace {

using namespace std::chrono_literals;
using ui::testing::PumpUntil;

// The program's own waits run this much faster; the simulated reader's outages are short.
constexpr double kClockSpeed = 10;
constexpr auto kRunLimit = 180s;

// The last line of `text` that is not empty, without its line end.
std::string LastLine(const std::string& text) {
    std::size_t end = text.find_last_not_of("\r\n");
    if (end == std::string::npos) {
        return {};
    }
    const std::size_t start = text.find_last_of('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end + 1 - (start == std::string::npos ? 0 : start + 1));
}

// The ports a simulated reader is reached on, as the Detect page numbers them.
enum class Port { kSerial = 0, kUsb = 1, kTcp = 2 };

constexpr int kSerialPort = 42;
constexpr char kSerialPortVariable[] = "VORN_COM42";

class RunEndTest : public WizardFrameTest {
protected:
    void SetUp() override {
        WizardFrameTest::SetUp();
        // The engine reports to the frame as the wizard mode has it.
        engine->startMode = FWUPD_MODE_WIZARD;
        engine->mainDialog = std::make_unique<FrameOfTest>(*frame);
        // The user wants the reader protocol library's log (the application's default).
        engine->settings.protocolLogWanted = true;
        ::setenv("VORN_USB_BUS", usbBus.Path().c_str(), 1);
    }
    void TearDown() override {
        engine->cancelRequested = true;
        if (engine->workerThread) {
            EXPECT_TRUE(PumpUntil([this] { return engine->workerThread->HasEnded(); }));
        }
        if (reader.IsConnected()) {
            reader.Disconnect();
        }
        WizardFrameTest::TearDown();
        simulator.reset();
        ::unsetenv("VORN_USB_BUS");
        ::unsetenv(kSerialPortVariable);
    }

    // Starts the simulated reader on `port` and points the settings file at it and at the
    // firmware folder. A serial reader is on a pseudo-terminal that serial port kSerialPort
    // leads to; the wizard must open after it.
    void StartReader(sim::SimOptions options, Port port) {
        options.rebootMs = 100;
        options.loaderStartMs = 50;
        switch (port) {
            case Port::kTcp:
                options.tcp = true;
                break;
            case Port::kUsb:
                options.usbBus = usbBus.Path();
                break;
            case Port::kSerial:
                options.ptyLink = logFolder.File("ttyVORN");
                ::setenv(kSerialPortVariable, options.ptyLink.c_str(), 1);
                break;
        }
        simulator = std::make_unique<sim::Simulator>(options);
        ASSERT_EQ("", simulator->Start());
        std::string settings;
        switch (port) {
            case Port::kTcp:
                settings = "Type=TCP\r\nIPAdr=127.0.0.1\r\nIPPort=" +
                           std::to_string(simulator->endpoints().tcpPort) + "\r\n";
                break;
            case Port::kUsb:
                settings = "Type=USB\r\n";
                break;
            case Port::kSerial:
                settings = "Type=SERIAL\r\nCOM=" + std::to_string(kSerialPort) + "\r\n";
                break;
        }
        expectedPortType = static_cast<int>(port);
        logFolder.Write("VORNFlashWizard.ini",
                        "[Port]\r\n" + settings + "[LastPath]\r\nPath=" + firmware.Path() + "\r\n");
    }
    void WriteSamples(const sim::SampleFirmwareOptions& sample) {
        std::vector<std::string> written;
        ASSERT_EQ(0, sim::WriteSampleFirmware(sample, firmware.Path(), written));
    }

    // From the Detect page (Detect pressed when `detect`, else the open connection taken
    // over) through the Select File page (the file `chosen`) and the Summary to the end of a
    // run. The files the scan listed are left in `listed`.
    void UpdateFromDetectPage(bool detect, const std::string& chosen) {
        QSDM_FwUpdDlgDetect& detectPage = *frame->detectPage;
        ASSERT_EQ(WizardStep::Detect, frame->step);
        if (detect) {
            // The page reads the settings file a moment after it became current.
            ASSERT_TRUE(PumpUntil([&] { return detectPage.portType == expectedPortType; }));
            ui::testing::Click(*detectPage.GetDlgItem(IDC_DETECT));
        }
        ASSERT_TRUE(PumpUntil([&] {
            return !detectPage.SearchRuns() && detectPage.readerList.GetItemCount() == 1 &&
                   NextEnabled();
        }));
        Click(IDC_NEXT);

        QSDM_FwUpdDlgSelFile& selectFile = *frame->selectFilePage;
        ASSERT_TRUE(PumpUntil([&] { return !selectFile.ScanRuns(); }));
        listed.clear();
        int row = -1;
        for (int item = 0; item < selectFile.fileList.GetItemCount(); ++item) {
            listed.push_back(selectFile.fileList.GetItemText(item, 0));
            if (listed.back() == chosen) {
                row = item;
            }
        }
        ASSERT_GE(row, 0) << chosen << " is not listed";
        ui::testing::ClickItem(selectFile.fileList, row);
        Click(IDC_NEXT);
        ASSERT_EQ(WizardStep::Summary, frame->step);
        Click(IDC_NEXT);
        ASSERT_EQ(WizardStep::Update, frame->step);

        QSDM_FwUpdDlgProcessUpd& update = *frame->updatePage;
        ui::testing::Click(*update.GetDlgItem(IDC_START_UPDATE));
        ASSERT_TRUE(PumpUntil(
            [&] {
                return Control(IDC_CANCEL_FINISH).GetWindowText() == "Finish" &&
                       Control(IDC_CANCEL_FINISH).IsWindowEnabled();
            },
            kRunLimit));
    }

    bool NextEnabled() { return Control(IDC_NEXT).IsWindowEnabled() != FALSE; }
    std::string LogView() { return frame->updatePage->logView.GetWindowText(); }
    std::set<std::string> LogFiles(const std::string& prefix) const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(logFolder.Path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) == 0) {
                names.insert(name);
            }
        }
        return names;
    }

    TempFolder firmware;
    TempFolder usbBus;
    std::unique_ptr<sim::Simulator> simulator;
    int expectedPortType = 0;  // the port type of the reader's port
    std::vector<std::string> listed;
};

sim::FlashFault FlashFault(const std::string& text) {
    sim::FlashFault fault;
    EXPECT_TRUE(sim::ParseFlashFault(text, &fault)) << text;
    return fault;
}

// A reader of type 55 whose flash loader refuses every package: each run fails, keeps its
// logs, and the next one goes on from "Next Reader" without a new Detect.
TEST_F(RunEndTest, AFailedRunEndsOnItsVerdictAndItsLogsStayItsOwn) {
    sim::SimOptions options;
    options.readerType = 55;
    StartReader(options, Port::kTcp);
    sim::SampleFirmwareOptions sample;
    sample.readerType = 55;
    sample.imageSize = 2000;
    sample.controllerVersion = "02.03.00";
    WriteSamples(sample);
    simulator->InjectFlashFault(FlashFault("upload:status=0x84:count=-1"));
    const std::string chosen = "sample_type55_v2.vorn.fw.xml";

    const platform::ClockSpeedScope fast(kClockSpeed);
    std::string firstLog;
    std::string firstLogText;
    RunWizard([&] {
        Click(IDC_NEXT);
        UpdateFromDetectPage(/*detect=*/true, chosen);
        ASSERT_TRUE(engine->runFailed) << LogView();
        firstLog = engine->updateLogPath;
        firstLogText = platform::ReadFileContents(firstLog);
        // The log view ends on the update log's verdict.
        EXPECT_EQ(LastLine(firstLogText), LastLine(LogView())) << LogView();
        EXPECT_EQ(0u, LastLine(LogView()).rfind("Error -4", 0)) << LogView();

        Click(IDC_NEXT);  // "Next Reader"
        UpdateFromDetectPage(/*detect=*/false, chosen);
        // The scan refused the version-1 file for this reader; the refusal is no line of the
        // kept log of the run before.
        EXPECT_EQ(std::vector<std::string>{chosen}, listed);
        ASSERT_TRUE(engine->runFailed) << LogView();
        EXPECT_EQ(LastLine(platform::ReadFileContents(engine->updateLogPath)), LastLine(LogView()));
        ClickCancel();  // "Finish"
    });
    EXPECT_EQ(firstLogText, platform::ReadFileContents(firstLog));
    // Two runs, each with its update log and its protocol log.
    EXPECT_EQ(2u, LogFiles("FwUpdLogFile_").size());
    const std::set<std::string> protocolLogs = LogFiles("QSVRX_LogFile_");
    EXPECT_EQ(2u, protocolLogs.size()) << logFolder.Listing();
    for (const std::string& name : protocolLogs) {
        EXPECT_GT(std::filesystem::file_size(logFolder.File(name)), 0u) << name;
    }
}

// The bootloader terminal's reader cancels the transfer and the user does not restart it: the
// procedure still ends the transfer, resets the reader and waits for it ("Ready"), and the
// run's verdict comes after that.
TEST_F(RunEndTest, ARunThatTheTerminalCancelledDoesNotEndOnReady) {
    sim::SimOptions options;
    options.readerType = 61;
    options.deviceId = 0x00C0FFEE;
    options.hardwareType = 0x01;  // a SAM is fitted, as the sample files ask
    options.terminalFlashMs = 100;
    options.terminalNcgMs = 60000;  // one NCG byte per wait
    StartReader(options, Port::kUsb);
    sim::SampleFirmwareOptions sample;
    sample.readerType = 61;
    sample.controllers = {kFwControllerRfc};
    sample.readerRevisions = {0, 1};
    sample.imageSize = 3000;
    sample.controllerVersion = "02.04.01";
    WriteSamples(sample);
    simulator->InjectTerminalFault({sim::TerminalFaultKind::kCan, 2, 1, "Flash full"});

    const platform::ClockSpeedScope fast(kClockSpeed);
    RunWizard([&] {
        Click(IDC_NEXT);
        // The question whether to restart after the reader's cancel is answered No.
        UpdateFromDetectPage(/*detect=*/true, "sample_type61_v2.vorn.fw.xml");
        ASSERT_TRUE(engine->runFailed) << LogView();
        const std::string view = LogView();
        EXPECT_NE(std::string::npos, view.find("Ready")) << view;
        EXPECT_EQ("Error -411 in Firmware Update Service: Error while upload of firmware file",
                  LastLine(view))
            << view;
        EXPECT_EQ(LastLine(platform::ReadFileContents(engine->updateLogPath)), LastLine(view));
        ClickCancel();
    });
    ASSERT_FALSE(messageBoxes.Calls().empty());
    EXPECT_EQ(0u, messageBoxes.Calls()[0].text.rfind("The Reader has cancled", 0))
        << messageBoxes.Calls()[0].text;
}

// After a run, "Next Reader" takes the open serial connection over and lists what answers on
// the line now: a reader put in place of the one updated, with its own name, device number and
// firmware; or, when no reader answers, nothing, with Next off.
struct LineAfterRun {
    const char* name;
    bool swapped;  // another reader answers on the line; else none answers
    std::vector<std::string> rows;
};

void PrintTo(const LineAfterRun& line, std::ostream* out) {
    *out << line.name;
}

const LineAfterRun kLinesAfterRun[] = {
    {"another_reader", true, {"RV VRX.DKW63 | VORN HF Mid-Range Reader | 11259375 | 1.5.2"}},
    {"no_reader", false, {}},
};

class NextReaderTest : public RunEndTest, public ::testing::WithParamInterface<LineAfterRun> {};

TEST_P(NextReaderTest, ListsWhatAnswersOnTheSerialLineNow) {
    sim::SimOptions options;
    options.readerType = 55;
    options.baud = 115200;
    StartReader(options, Port::kSerial);
    sim::SampleFirmwareOptions sample;
    sample.readerType = 55;
    sample.imageSize = 2000;
    sample.readerRevisions = {0, 1};
    sample.controllerVersion = "02.03.00";
    WriteSamples(sample);

    const platform::ClockSpeedScope fast(kClockSpeed);
    RunWizard([&] {
        Click(IDC_NEXT);
        UpdateFromDetectPage(/*detect=*/true, "sample_type55_v2.vorn.fw.xml");
        ASSERT_FALSE(engine->runFailed) << LogView();
        ASSERT_EQ((sim::FirmwareVersion{2, 3, 0}), simulator->Firmware());
        const std::size_t boxesAfterRun = messageBoxes.Calls().size();

        if (GetParam().swapped) {
            sim::SimOptions other;
            other.readerType = 54;
            other.firmware = {1, 5, 2};
            other.deviceId = 0x00ABCDEF;
            other.baud = options.baud;  // on the line the port is at
            simulator->SwapReader(other);
        } else {
            simulator->InjectFault(
                {.controlByte = -1, .kind = sim::FaultKind::kNoAnswer, .count = -1});
        }
        frame->masterDatabase.ClearDatabase();
        Click(IDC_NEXT);  // "Next Reader"
        ASSERT_EQ(WizardStep::Detect, frame->step);
        // The start-up reads the database and takes the connection over, which reads the
        // reader anew on the search's worker.
        ASSERT_TRUE(PumpUntil([&] { return !frame->masterDatabase.ReaderMap.empty(); }));
        HandleWhatIsQueued();
        ASSERT_TRUE(PumpUntil([&] { return !frame->detectPage->SearchRuns(); }, 60s));

        EXPECT_EQ(GetParam().rows, Rows());
        EXPECT_EQ(!GetParam().rows.empty(), NextEnabled());
        EXPECT_EQ(0, frame->detectPage->portType);
        EXPECT_EQ(boxesAfterRun, messageBoxes.Calls().size());
        ClickCancel();
    });
}

INSTANTIATE_TEST_SUITE_P(Lines, NextReaderTest, ::testing::ValuesIn(kLinesAfterRun),
                         [](const ::testing::TestParamInfo<LineAfterRun>& info) {
                             return std::string(info.param.name);
                         });

// A reader that asks for a login when it is detected: after a run "Next Reader" reads it anew,
// and the next run logs in after its restart with the key of that detection. A reader that
// answers the re-read without asking may still be logged in (the run failed before it restarted
// the reader, or the run logged it in again after its restart), and nothing on the line tells
// that from a reader that wants no login any more: so the re-read keeps the login, and a reader
// whose new firmware wants none (its update reset the configuration to factory values, and the
// run ends with a CPU reset) takes the key once more. A reader that asks again (restarted since)
// is logged in through the dialog.
struct LoginAfterRun {
    const char* name;
    Port port;
    bool keyAfterUpdate;      // the new firmware still wants the key
    bool configurationReset;  // the update reset the configuration (and the login with it)
    bool restartedSince;      // the reader was switched off and on after the run
    bool firstRunFails;       // the flash loader refuses the first run's activation
};

void PrintTo(const LoginAfterRun& login, std::ostream* out) {
    *out << login.name;
}

const LoginAfterRun kLoginsAfterRun[] = {
    {"factory_values_drop_the_login", Port::kSerial, false, true, false, false},
    {"asks_again_once_restarted", Port::kSerial, true, false, true, false},
    {"still_logged_in_by_the_run", Port::kSerial, true, false, false, false},
    {"failed_run_left_it_logged_in_serial", Port::kSerial, true, false, false, true},
    {"failed_run_left_it_logged_in_tcp", Port::kTcp, true, false, false, true},
};

class LoginAfterRunTest : public RunEndTest, public ::testing::WithParamInterface<LoginAfterRun> {
protected:
    static constexpr std::uint8_t kLogin = 0xAE;
    // An AES-256 key, as the authentication dialog takes it.
    static std::vector<std::uint8_t> Key() {
        std::vector<std::uint8_t> key(32);
        for (std::size_t index = 0; index < key.size(); ++index) {
            key[index] = static_cast<std::uint8_t>(0xC0 + index);
        }
        return key;
    }
    static std::string KeyText() {
        static const char kDigits[] = "0123456789ABCDEF";
        std::string text;
        for (const std::uint8_t byte : Key()) {
            text += kDigits[byte >> 4];
            text += kDigits[byte & 0x0F];
        }
        return text;
    }
    // The next authentication dialog logs in with the key.
    void LogInWhenAsked() {
        Dialogs().Then([](CDialog& dialog) {
            CWnd& field = *dialog.GetDlgItem(IDC_AUTHENT_KEY);
            ui::testing::Type(field, KeyText());
            ui::testing::PressKey(field, ui::testing::Key::Enter);
        });
    }
};

TEST_P(LoginAfterRunTest, NextReadersReadKeepsTheLoginThatTheNextRunNeeds) {
    const LoginAfterRun& reader = GetParam();
    sim::SimOptions options;
    options.readerType = 83;
    options.baud = 115200;
    options.loginKey = Key();
    if (!reader.keyAfterUpdate) {
        options.loginKeyAfterUpdate = std::vector<std::uint8_t>{};
    }
    options.configurationResetByUpdate = reader.configurationReset;
    StartReader(options, reader.port);
    sim::SampleFirmwareOptions sample;
    sample.readerType = 83;
    sample.imageSize = 2000;
    sample.controllerVersion = "02.03.00";
    WriteSamples(sample);
    const std::string chosen = "sample_type83_v2.vorn.fw.xml";
    if (reader.firstRunFails) {
        simulator->InjectFlashFault(FlashFault("activate:status=0x84:count=-1"));
    }

    const platform::ClockSpeedScope fast(kClockSpeed);
    RunWizard([&] {
        Click(IDC_NEXT);
        LogInWhenAsked();
        UpdateFromDetectPage(/*detect=*/true, chosen);
        ASSERT_EQ(reader.firstRunFails, engine->runFailed.load()) << LogView();
        ASSERT_TRUE(g_ConnectionSettings.authUsed);
        ASSERT_EQ(2u, Dialogs().TemplateIds().size());  // the wizard and one login
        if (reader.firstRunFails) {
            // The reader never restarted: it is still logged in with the detection's key.
            EXPECT_NE((sim::FirmwareVersion{2, 3, 0}), simulator->Firmware());
            EXPECT_TRUE(simulator->LoggedIn());
            simulator->ClearFaults();
        }
        if (reader.configurationReset) {
            // The run ended with the CPU reset that factory values call for, and said so.
            const std::vector<ui::testing::MessageBoxCall> boxes = messageBoxes.Calls();
            ASSERT_FALSE(boxes.empty());
            EXPECT_NE(std::string::npos, boxes.back().text.find("factory default values"));
        }
        // A reader that the run reset is back before "Next Reader" reads it.
        ASSERT_TRUE(PumpUntil([&] { return simulator->Online(); }));

        if (reader.restartedSince) {
            simulator->WithReader([](sim::SimulatedReader& simulated) { simulated.Restarted(); });
            LogInWhenAsked();
        }
        Click(IDC_NEXT);  // "Next Reader"
        ASSERT_EQ(WizardStep::Detect, frame->step);
        HandleWhatIsQueued();
        ASSERT_TRUE(PumpUntil(
            [&] {
                return !frame->detectPage->SearchRuns() &&
                       frame->detectPage->readerList.GetItemCount() == 1;
            },
            60s));
        EXPECT_EQ(reader.restartedSince ? 3u : 2u, Dialogs().TemplateIds().size());
        EXPECT_TRUE(g_ConnectionSettings.authUsed);
        EXPECT_EQ(2, g_ConnectionSettings.authKeyType);
        EXPECT_EQ(KeyText(), g_ConnectionSettings.authKey);

        // The next run logs in after its restart, and a reader that wants no login takes the
        // key all the same.
        const int loginsBefore = simulator->CommandCount(kLogin);
        UpdateFromDetectPage(/*detect=*/false, chosen);
        EXPECT_FALSE(engine->runFailed) << LogView();
        EXPECT_EQ(std::string::npos, LogView().find("requires authentication")) << LogView();
        EXPECT_EQ((sim::FirmwareVersion{2, 3, 0}), simulator->Firmware());
        EXPECT_EQ(loginsBefore + 1, simulator->CommandCount(kLogin));
        ClickCancel();
    });
}

INSTANTIATE_TEST_SUITE_P(Readers, LoginAfterRunTest, ::testing::ValuesIn(kLoginsAfterRun),
                         [](const ::testing::TestParamInfo<LoginAfterRun>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
