// The program's main job from end to end: the application as main() runs it (start-up checks,
// the engine in wizard mode, the wizard), in a working directory prepared as scripts/demo
// prepares one, against vorn-reader-sim running as a process of its own on TCP/IP. The test
// acts in place of the user through the framework's test hooks: Next, Detect, a sample file,
// Summary, Start Update, Finish. The reader must hold exactly the image decoded from the file,
// and the run's logs must be gone after a run without error and kept under the run's names
// after a failed one. Each page is saved as a screenshot in the test's output folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "fwupdate/fwupd_module.h"
#include "platform/clock.h"
#include "platform/ui/framework.h"
#include "platform/ui/test_actions.h"
#include "platform/ui/test_hooks.h"
#include "sim/flash_capture.h"
#include "sim/flash_codes.h"
#include "sim/sample_firmware/sample_firmware.h"
#include "sim/sample_firmware/sample_firmware_images.h"
#include "tests/platform/temp_folder.h"
#include "tests/sim/sim_process.h"
#include "wizard/app/vorn_flash_wizard_app.h"
#include "wizard/frame/main_dialog.h"
#include "wizard/pages/detect_page.h"
#include "wizard/pages/select_file_page.h"
#include "wizard/pages/update_page.h"
#include "wizard/resources/detect_template.h"
#include "wizard/resources/frame_template.h"
#include "wizard/resources/update_template.h"
#include "xml/fw_update_records.h"

namespace {

using ui::testing::PumpUntil;

constexpr std::uint32_t kReaderType = 55;
constexpr std::size_t kImageSize = 6000;
constexpr std::uint64_t kSeed = 3;
// The program's waits run this much faster than the simulated reader's real outages, which
// are kept short to match.
constexpr double kClockSpeed = 10;
constexpr std::chrono::seconds kRunLimit(120);

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class WizardEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(VORN_E2E_OUTPUT);
        const std::string databaseFolder = work.File("xml-database");
        std::filesystem::create_directory(databaseFolder);
        std::filesystem::copy_file(VORN_MASTER_DATABASE,
                                   databaseFolder + "/PrimeSet_ReaderMasterDatabase.xml");
        std::filesystem::create_directory(work.File("firmware"));
        sim::SampleFirmwareOptions sample;
        sample.readerType = kReaderType;
        sample.imageSize = kImageSize;
        sample.seed = kSeed;
        std::vector<std::string> written;
        ASSERT_EQ(0, sim::WriteSampleFirmware(sample, work.File("firmware"), written));
        previousDirectory = std::filesystem::current_path();
        std::filesystem::current_path(work.Path());
    }
    void TearDown() override { std::filesystem::current_path(previousDirectory); }

    // Starts the simulated reader with `extra` arguments and points the settings file at it.
    void StartReader(std::vector<std::string> extra = {}) {
        std::vector<std::string> arguments = {"--type",        std::to_string(kReaderType),
                                              "--tcp",         "127.0.0.1:0",
                                              "--capture-dir", work.File("received"),
                                              "--reboot-ms",   "100",
                                              "--loader-start-ms", "50"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        reader = std::make_unique<vorn_test::SimProcess>(VORN_READER_SIM, arguments);
        ASSERT_TRUE(reader->ready()) << reader->errors();
        const int port = vorn_test::PortAfter(reader->errors(), "tcp");
        ASSERT_NE(0, port) << reader->errors();
        work.Write("VORNFlashWizard.ini",
                   "[Port]\r\nType=TCP\r\nIPAdr=127.0.0.1\r\nIPPort=" + std::to_string(port) +
                       "\r\n[LastPath]\r\nPath=" + work.File("firmware") + "\r\n");
    }

    // Runs the program with `user` acting in the wizard; answers its exit code.
    int RunProgram(const std::function<void(QSDM_FwUpdMainDialog&)>& user) {
        ui::testing::ModalScript script;
        script.Then([&](CDialog& wizard) {
            auto& frame = dynamic_cast<QSDM_FwUpdMainDialog&>(wizard);
            finished = false;
            user(frame);
            if (!finished) {
                // A step failed: the wizard is closed so that the test can go on.
                frame.EndDialog(IDCANCEL);
            }
        });
        const platform::ClockSpeedScope fast(kClockSpeed);
        CVORNFlashWizardApp application;
        application.InitInstance();
        return application.ExitInstance();
    }

    static CWnd& Item(CWnd& window, int id) {
        CWnd* control = window.GetDlgItem(id);
        EXPECT_NE(nullptr, control) << "control " << id;
        return *control;
    }
    static bool Enabled(CWnd& window, int id) { return Item(window, id).IsWindowEnabled() != 0; }
    static void Screenshot(QSDM_FwUpdMainDialog& frame, const std::string& name) {
        ui::testing::PumpFor(std::chrono::milliseconds(100));
        EXPECT_TRUE(ui::testing::SaveScreenshot(
            frame, std::string(VORN_E2E_OUTPUT) + "/" + testName() + "-" + name + ".png"));
    }
    static std::string testName() {
        return ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }

    // The user's part up to the end of the run: Next, Detect, the version-2 sample file, the
    // Summary, Start Update.
    void UpdateTheReader(QSDM_FwUpdMainDialog& frame) {
        Screenshot(frame, "1-welcome");
        ui::testing::Click(Item(frame, IDC_NEXT));
        ASSERT_EQ(WizardStep::Detect, frame.step);
        QSDM_FwUpdDlgDetect& detect = *frame.detectPage;
        // The page reads the settings file a moment after it becomes current.
        ASSERT_TRUE(PumpUntil([&] { return detect.portType == 2 && detect.tcpPort != 0; }));
        ui::testing::Click(Item(detect, IDC_DETECT));
        ASSERT_TRUE(PumpUntil([&] { return Enabled(frame, IDC_NEXT); }));
        ASSERT_EQ(1, detect.readerList.GetItemCount());
        Screenshot(frame, "2-detect");

        ui::testing::Click(Item(frame, IDC_NEXT));
        QSDM_FwUpdDlgSelFile& selectFile = *frame.selectFilePage;
        ASSERT_TRUE(PumpUntil([&] { return !selectFile.ScanRuns(); }));
        const std::string chosen = "sample_type55_v2.vorn.fw.xml";
        int row = -1;
        for (int item = 0; item < selectFile.fileList.GetItemCount(); ++item) {
            if (selectFile.fileList.GetItemText(item, 0) == chosen) {
                row = item;
            }
        }
        ASSERT_NE(-1, row) << "the sample file is not listed";
        ui::testing::ClickItem(selectFile.fileList, row);
        ASSERT_TRUE(Enabled(frame, IDC_NEXT));
        Screenshot(frame, "3-select-file");

        ui::testing::Click(Item(frame, IDC_NEXT));
        ASSERT_EQ(WizardStep::Summary, frame.step);
        ASSERT_TRUE(Enabled(frame, IDC_NEXT));
        Screenshot(frame, "4-summary");

        ui::testing::Click(Item(frame, IDC_NEXT));
        ASSERT_EQ(WizardStep::Update, frame.step);
        QSDM_FwUpdDlgProcessUpd& update = *frame.updatePage;
        ASSERT_TRUE(Enabled(update, IDC_START_UPDATE));
        ui::testing::Click(Item(update, IDC_START_UPDATE));
        ASSERT_TRUE(PumpUntil(
            [&] {
                return Item(frame, IDC_CANCEL_FINISH).GetWindowText() == "Finish" &&
                       Enabled(frame, IDC_CANCEL_FINISH);
            },
            kRunLimit));
        Screenshot(frame, "5-update");
        logText = update.logView.GetWindowText();
    }

    void Finish(QSDM_FwUpdMainDialog& frame) {
        finished = true;
        ui::testing::Click(Item(frame, IDC_CANCEL_FINISH));
    }

    // The names in the working directory that start with `prefix`.
    std::set<std::string> FilesStartingWith(const std::string& prefix) const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(work.Path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) == 0) {
                names.insert(name);
            }
        }
        return names;
    }

    TempFolder work;
    std::filesystem::path previousDirectory;
    std::unique_ptr<vorn_test::SimProcess> reader;
    std::string logText;
    bool finished = false;
};

TEST_F(WizardEndToEndTest, UpdatesTheReaderOverTcpAndLeavesNoLogsBehind) {
    StartReader();
    std::vector<std::uint8_t> decoded;
    const int exitCode = RunProgram([&](QSDM_FwUpdMainDialog& frame) {
        UpdateTheReader(frame);
        EXPECT_FALSE(frame.engine->runFailed) << logText;
        EXPECT_FALSE(Item(frame, IDC_SHOW_LOGFILE).IsWindowVisible());
        // The image that the engine decoded from the file's records and flashed.
        const auto part = frame.engine->Parts().find(kFwControllerRfc);
        ASSERT_NE(frame.engine->Parts().end(), part);
        decoded = part->second->data;
        Finish(frame);
    });
    EXPECT_EQ(0, exitCode);
    ASSERT_EQ(kImageSize, decoded.size());
    EXPECT_EQ(sim::SampleImageBytes(kImageSize, kSeed * 1000003u), decoded);
    EXPECT_EQ(decoded, ReadBytes(work.File("received/" + sim::CaptureFileName(sim::kTargetRfc))));
    EXPECT_TRUE(FilesStartingWith("FwUpdLogFile").empty());
    EXPECT_TRUE(FilesStartingWith("QSVRX_LogFile").empty());
    EXPECT_TRUE(FilesStartingWith("qsvrx_log").empty());
}

TEST_F(WizardEndToEndTest, AFailedUpdateKeepsItsLogsUnderTheRunsNames) {
    // Every package of every upload pass is refused: the procedure gives up after its passes.
    StartReader({"--flash-fault", "upload:status=0x84:count=-1"});
    std::string updateLog;
    std::string protocolLog;
    const int exitCode = RunProgram([&](QSDM_FwUpdMainDialog& frame) {
        UpdateTheReader(frame);
        EXPECT_TRUE(frame.engine->runFailed) << logText;
        EXPECT_TRUE(Item(frame, IDC_SHOW_LOGFILE).IsWindowVisible());
        updateLog = frame.engine->updateLogPath;
        protocolLog = frame.engine->protocolLogPath;
        Finish(frame);
    });
    EXPECT_EQ(0, exitCode);
    const std::set<std::string> updateLogs = FilesStartingWith("FwUpdLogFile_");
    const std::set<std::string> protocolLogs = FilesStartingWith("QSVRX_LogFile_");
    ASSERT_EQ(1u, updateLogs.size());
    ASSERT_EQ(1u, protocolLogs.size());
    // One run, one suffix: "_<reader>_D<date>_T<time>_TCP127.0.0.1.txt".
    const std::string suffix = updateLogs.begin()->substr(std::string("FwUpdLogFile").size());
    EXPECT_EQ("QSVRX_LogFile" + suffix, *protocolLogs.begin());
    EXPECT_NE(std::string::npos, suffix.find("_TCP127.0.0.1.txt")) << suffix;
    EXPECT_EQ(*updateLogs.begin(), std::filesystem::path(updateLog).filename().string());
    EXPECT_EQ(*protocolLogs.begin(), std::filesystem::path(protocolLog).filename().string());
    EXPECT_GT(std::filesystem::file_size(work.File(*protocolLogs.begin())), 0u);
    EXPECT_TRUE(FilesStartingWith("qsvrx_log").empty());
}

}  // namespace
