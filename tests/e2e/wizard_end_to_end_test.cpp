// The program's main job from end to end: the application as main() runs it (start-up checks,
// the engine in wizard mode, the wizard), in a working directory prepared as scripts/demo
// prepares one, against vorn-reader-sim running as a process of its own on TCP/IP. A user
// thread acts in place of the user, one action at a time on the UI thread, so that the
// wizard's own loop runs (and draws) in between as it does for a person: Next, Detect, a
// sample file, Summary, Start Update, Finish. The reader must hold exactly the image decoded
// from the file, and the run's logs must be gone after a run without error and kept under the
// run's names after a failed one, and "Next Reader" must list the reader with the firmware it
// runs after the run. Each page is saved as a screenshot in the output folder.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "fwupdate/fwupd_module.h"
#include "platform/clock.h"
#include "platform/ui/framework.h"
#include "platform/ui/test_actions.h"
#include "platform/ui/test_hooks.h"
#include "sim/flash_capture.h"
#include "sim/flash_codes.h"
#include "sim/sample_firmware/sample_firmware.h"
#include "tests/platform/temp_folder.h"
#include "tests/sim/sim_process.h"
#include "wizard/app/vorn_flash_wizard_app.h"
#include "wizard/frame/main_dialog.h"
#include "wizard/pages/detect_page.h"
#include "wizard/pages/select_file_page.h"
#include "wizard/pages/summary_page.h"
#include "wizard/pages/update_page.h"
#include "wizard/resources/detect_template.h"
#include "wizard/resources/frame_template.h"
#include "wizard/resources/update_template.h"
#include "xml/fw_update_records.h"

namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kReaderType = 55;
constexpr char kChosenFile[] = "sample_type55_v2.vorn.fw.xml";
constexpr std::size_t kImageSize = 6000;
constexpr std::uint64_t kSeed = 3;
// The program's own waits run this much faster; the simulated reader's outages are kept
// short to match.
constexpr double kClockSpeed = 10;
constexpr auto kStepLimit = 20s;
constexpr auto kRunLimit = 180s;

sim::SampleFirmwareOptions SampleOptions() {
    sim::SampleFirmwareOptions sample;
    sample.readerType = kReaderType;
    sample.imageSize = kImageSize;
    sample.seed = kSeed;
    // The simulated reader reports revision 1 (its SAM) on page 0x00, and runs 2.1.0.
    sample.readerRevisions = {0, 1};
    sample.controllerVersion = "02.03.00";
    return sample;
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a person does: looks at the wizard now and then and acts on it. Every look and every
// action runs on the UI thread; in between the wizard runs as it always does. Once the wizard
// has closed (`wizardOpen`, read and written on the UI thread only) the user no longer touches
// it: an action answers its default result.
class User {
public:
    User(QSDM_FwUpdMainDialog& frame, const bool& wizardOpen)
        : frame_(frame), wizardOpen_(wizardOpen) {}

    template <class Action>
    auto Do(Action action) {
        using Result = std::invoke_result_t<Action&>;
        return ui::OnUiThread([&]() -> Result {
            if (!wizardOpen_) {
                if constexpr (std::is_void_v<Result>) {
                    return;
                } else {
                    ADD_FAILURE() << "the wizard has closed";
                    return Result{};
                }
            }
            return action();
        });
    }
    // Waits until `condition` holds on the UI thread; false after `limit`.
    bool WaitUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds limit = kStepLimit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!Do(condition)) {
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }
    void Click(int pageControl, CWnd* page = nullptr) {
        Do([&] {
            CWnd* control =
                (page != nullptr ? *page : static_cast<CWnd&>(frame_)).GetDlgItem(pageControl);
            ASSERT_NE(nullptr, control) << "control " << pageControl;
            ui::testing::Click(*control);
        });
    }
    bool Enabled(int id, CWnd* page = nullptr) {
        return Do([&] {
            CWnd* control = (page != nullptr ? *page : static_cast<CWnd&>(frame_)).GetDlgItem(id);
            return control != nullptr && control->IsWindowEnabled() != 0;
        });
    }
    std::string Text(int id) {
        return Do([&] {
            CWnd* control = frame_.GetDlgItem(id);
            return control != nullptr ? control->GetWindowText() : std::string();
        });
    }
    // Saves what the screen shows of the wizard once it has had time to draw.
    void Screenshot(const std::string& name) {
        Do([&] {
            frame_.Invalidate();
            frame_.currentPage->Invalidate();
        });
        std::this_thread::sleep_for(300ms);
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const std::string path = std::string(VORN_E2E_OUTPUT) + "/" + test + "-" + name + ".png";
        EXPECT_TRUE(Do([&] { return ui::testing::SaveScreenshot(frame_, path); })) << path;
    }

private:
    QSDM_FwUpdMainDialog& frame_;
    const bool& wizardOpen_;
};

class WizardEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(VORN_E2E_OUTPUT);
        const std::string databaseFolder = work.File("xml-database");
        std::filesystem::create_directory(databaseFolder);
        std::filesystem::copy_file(VORN_MASTER_DATABASE,
                                   databaseFolder + "/PrimeSet_ReaderMasterDatabase.xml");
        std::filesystem::create_directory(work.File("firmware"));
        std::vector<std::string> written;
        ASSERT_EQ(0, sim::WriteSampleFirmware(SampleOptions(), work.File("firmware"), written));
        previousDirectory = std::filesystem::current_path();
        std::filesystem::current_path(work.Path());
    }
    void TearDown() override { std::filesystem::current_path(previousDirectory); }

    // Starts the simulated reader with `extra` arguments and points the settings file at it.
    void StartReader(std::vector<std::string> extra = {}) {
        std::vector<std::string> arguments = {"--type",
                                              std::to_string(kReaderType),
                                              "--tcp",
                                              "127.0.0.1:0",
                                              "--capture-dir",
                                              work.File("received"),
                                              "--reboot-ms",
                                              "100",
                                              "--loader-start-ms",
                                              "50"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        reader = std::make_unique<vorn_test::SimProcess>(VORN_READER_SIM, arguments);
        ASSERT_TRUE(reader->ready()) << reader->errors();
        const int port = vorn_test::PortAfter(reader->errors(), "tcp");
        ASSERT_NE(0, port) << reader->errors();
        work.Write("VORNFlashWizard.ini",
                   "[Port]\r\nType=TCP\r\nIPAdr=127.0.0.1\r\nIPPort=" + std::to_string(port) +
                       "\r\n[LastPath]\r\nPath=" + work.File("firmware") + "\r\n");
    }

    // Runs the program as main() does, with `act` in place of the user; answers the exit code.
    // The message boxes shown must be those that `expectedMessages` begin with, in order.
    int RunProgram(const std::function<void(User&, QSDM_FwUpdMainDialog&)>& act,
                   const std::vector<std::string>& expectedMessages = {}) {
        ui::testing::MessageBoxScript messageBoxes;
        ui::testing::ModalScript dialogs;
        bool wizardOpen = false;
        std::atomic<bool> userDone{false};
        std::thread user;
        dialogs.Then([&](CDialog& wizard) {
            wizardOpen = true;
            auto& frame = dynamic_cast<QSDM_FwUpdMainDialog&>(wizard);
            user = std::thread([&act, &frame, &wizardOpen, &userDone] {
                User person(frame, wizardOpen);
                act(person, frame);
                // Should the user not have finished (a failed step), the wizard is cancelled
                // so that the test goes on.
                person.Do([&frame] { frame.EndDialog(IDCANCEL); });
                userDone = true;
            });
        });
        const platform::ClockSpeedScope fast(kClockSpeed);
        CVORNFlashWizardApp application;
        application.InitInstance();
        wizardOpen = false;
        // The user's last look may wait for the UI thread, which no longer runs a loop of its
        // own once the wizard has closed.
        if (user.joinable()) {
            EXPECT_TRUE(ui::testing::PumpUntil([&] { return userDone.load(); }, kStepLimit));
            user.join();
        }
        const int exitCode = application.ExitInstance();
        std::vector<std::string> shown;
        for (const ui::testing::MessageBoxCall& call : messageBoxes.Calls()) {
            shown.push_back(call.text);
        }
        EXPECT_EQ(expectedMessages.size(), shown.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_TRUE(i < expectedMessages.size() && shown[i].rfind(expectedMessages[i], 0) == 0)
                << "message box: " << shown[i];
        }
        return exitCode;
    }

    // The user's part up to the end of the run: Next, Detect, the version-2 sample file, the
    // Summary, Start Update.
    void UpdateTheReader(User& user, QSDM_FwUpdMainDialog& frame) {
        user.Screenshot("1-welcome");
        user.Click(IDC_NEXT);
        ASSERT_EQ(WizardStep::Detect, user.Do([&] { return frame.step; }));
        QSDM_FwUpdDlgDetect& detect = *frame.detectPage;
        // The page reads the settings file a moment after it becomes current.
        ASSERT_TRUE(user.WaitUntil([&] { return detect.portType == 2 && detect.tcpPort != 0; }));
        user.Click(IDC_DETECT, &detect);
        ASSERT_TRUE(user.WaitUntil(
            [&] { return !detect.SearchRuns() && detect.readerList.GetItemCount() == 1; }));
        ASSERT_TRUE(user.Enabled(IDC_NEXT));
        user.Screenshot("2-detect");

        ChooseTheSampleFile(user, frame, "3-select-file");
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        user.Screenshot("4-summary");

        user.Click(IDC_NEXT);
        ASSERT_EQ(WizardStep::Update, user.Do([&] { return frame.step; }));
        QSDM_FwUpdDlgProcessUpd& update = *frame.updatePage;
        ASSERT_TRUE(user.Enabled(IDC_START_UPDATE, &update));
        user.Screenshot("5-update-ready");
        user.Click(IDC_START_UPDATE, &update);
        ASSERT_TRUE(user.WaitUntil(
            [&] {
                CWnd* finish = frame.GetDlgItem(IDC_CANCEL_FINISH);
                return finish->GetWindowText() == "Finish" && finish->IsWindowEnabled();
            },
            kRunLimit));
        user.Screenshot("6-update-done");
        logText = user.Do([&] { return update.logView.GetWindowText(); });
    }

    // From the Detect page with one reader listed: Next, the version-2 sample file chosen (the
    // Select File page kept as the screenshot `screenshot`), Next to the Summary.
    void ChooseTheSampleFile(User& user, QSDM_FwUpdMainDialog& frame,
                             const std::string& screenshot) {
        user.Click(IDC_NEXT);
        // The folder scan lists the files that verify and fit the reader.
        QSDM_FwUpdDlgSelFile& selectFile = *frame.selectFilePage;
        int row = -1;
        const bool listed = user.WaitUntil([&] {
            for (int item = 0; item < selectFile.fileList.GetItemCount(); ++item) {
                if (selectFile.fileList.GetItemText(item, 0) == kChosenFile) {
                    row = item;
                }
            }
            return row >= 0 && !selectFile.ScanRuns();
        });
        if (listed) {
            user.Do([&] { ui::testing::ClickItem(selectFile.fileList, row); });
        }
        user.Screenshot(screenshot);
        ASSERT_TRUE(listed) << "the sample file is not listed";
        ASSERT_TRUE(user.Enabled(IDC_NEXT));

        user.Click(IDC_NEXT);
        ASSERT_EQ(WizardStep::Summary, user.Do([&] { return frame.step; }));
        ASSERT_TRUE(user.Enabled(IDC_NEXT));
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
};

TEST_F(WizardEndToEndTest, UpdatesTheReaderOverTcpAndLeavesNoLogsBehind) {
    StartReader();
    std::vector<std::uint8_t> decoded;
    const int exitCode = RunProgram([&](User& user, QSDM_FwUpdMainDialog& frame) {
        UpdateTheReader(user, frame);
        user.Do([&] {
            EXPECT_FALSE(frame.engine->runFailed) << logText;
            EXPECT_FALSE(frame.GetDlgItem(IDC_SHOW_LOGFILE)->IsWindowVisible());
            // The image that the engine decoded from the file's records and flashed.
            const auto part = frame.engine->Parts().find(kFwControllerRfc);
            if (part != frame.engine->Parts().end()) {
                decoded = part->second->data;
            }
        });
        user.Click(IDC_CANCEL_FINISH);  // "Finish"
    });
    EXPECT_EQ(0, exitCode);
    ASSERT_EQ(kImageSize, decoded.size());
    EXPECT_EQ(sim::SampleImage(SampleOptions(), 0), decoded);
    EXPECT_EQ(decoded, ReadBytes(work.File("received/" + sim::CaptureFileName(sim::kTargetRfc))));
    EXPECT_NE(std::string::npos, logText.find(">> Result of Firmware Update: Update OK"))
        << logText;
    EXPECT_TRUE(FilesStartingWith("FwUpdLogFile").empty());
    EXPECT_TRUE(FilesStartingWith("QSVRX_LogFile").empty());
    EXPECT_TRUE(FilesStartingWith("qsvrx_log").empty());
}

// After the run, "Next Reader" lists the reader as it runs now: with the version that it
// received (the file's 02.03.00, where it ran 2.1.0 before), and the Summary plans the next
// update from that version.
TEST_F(WizardEndToEndTest, NextReaderListsTheReaderWithTheFirmwareTheRunGaveIt) {
    StartReader();
    std::vector<std::string> listedBefore;
    std::vector<std::string> listedAfter;
    std::string summary;
    const auto listedRow = [](QSDM_FwUpdDlgDetect& detect) {
        std::vector<std::string> cells;
        for (int column = 0; column < 4; ++column) {
            cells.push_back(detect.readerList.GetItemText(0, column));
        }
        return cells;
    };
    const int exitCode = RunProgram([&](User& user, QSDM_FwUpdMainDialog& frame) {
        QSDM_FwUpdDlgDetect& detect = *frame.detectPage;
        UpdateTheReader(user, frame);
        listedBefore = user.Do([&] { return listedRow(detect); });
        ASSERT_FALSE(user.Do([&] { return frame.engine->runFailed.load(); })) << logText;

        user.Click(IDC_NEXT);  // "Next Reader"
        ASSERT_EQ(WizardStep::Detect, user.Do([&] { return frame.step; }));
        ASSERT_TRUE(user.WaitUntil([&] {
            return !detect.SearchRuns() && detect.readerList.GetItemCount() == 1 &&
                   frame.GetDlgItem(IDC_NEXT)->IsWindowEnabled();
        }));
        listedAfter = user.Do([&] { return listedRow(detect); });
        user.Screenshot("7-next-reader");

        ChooseTheSampleFile(user, frame, "8-select-file-again");
        summary = user.Do([&] { return frame.summaryPage->summaryText; });
        user.Screenshot("9-summary-again");
        user.Click(IDC_CANCEL_FINISH);
    });
    EXPECT_EQ(0, exitCode);
    ASSERT_EQ(4u, listedBefore.size());
    EXPECT_EQ("2.1.0", listedBefore[3]);
    ASSERT_EQ(4u, listedAfter.size());
    // The same reader, named and numbered as before, with its firmware of now.
    EXPECT_EQ(listedBefore[0], listedAfter[0]);
    EXPECT_EQ(listedBefore[1], listedAfter[1]);
    EXPECT_EQ(listedBefore[2], listedAfter[2]);
    EXPECT_EQ("2.3.0", listedAfter[3]);
    EXPECT_NE(std::string::npos,
              summary.find("Firmware Update of RFC from version 2.3.0 to version 02.03.00"))
        << summary;
}

TEST_F(WizardEndToEndTest, AFailedUpdateKeepsItsLogsUnderTheRunsNames) {
    // Every package of every upload pass is refused: the procedure gives up after its passes.
    StartReader({"--flash-fault", "upload:status=0x84:count=-1"});
    std::string updateLog;
    std::string protocolLog;
    const int exitCode = RunProgram(
        [&](User& user, QSDM_FwUpdMainDialog& frame) {
            UpdateTheReader(user, frame);
            user.Do([&] {
                EXPECT_TRUE(frame.engine->runFailed) << logText;
                EXPECT_TRUE(frame.GetDlgItem(IDC_SHOW_LOGFILE)->IsWindowVisible());
                updateLog = frame.engine->updateLogPath;
                protocolLog = frame.engine->protocolLogPath;
            });
            user.Click(IDC_CANCEL_FINISH);  // "Finish"
        },
        {"Update process must be cancelled."});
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
