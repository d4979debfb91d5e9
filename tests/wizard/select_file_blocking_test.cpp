// The Select File page's folder scan meets files that would hold it up: a named pipe (and a
// link to one) among the firmware files, which the scan passes over without waiting for it,
// and a file whose opening stalls as on a network share that stopped answering, where the
// scan is left behind (its late rows dropped) and the wizard goes on at once, also to its end.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/platform/named_pipe.h"
#include "tests/platform/stalled_file.h"
#include "tests/wizard/file_choice_fixture.h"

namespace {

using namespace std::chrono_literals;
using ui::testing::PumpUntil;

constexpr auto kGuardLimit = StalledFile::kGuardLimit;

class SelectFileBlockingTest : public FileChoiceTest {
protected:
    void WriteValid(const std::string& name) {
        WriteFirmware(firmware, name, FirmwareFor(kReaderType, 2));
    }
    // The worker of the page's last scan, as the test can see its end: the control it shares
    // with the page, which it lets go when it ends.
    std::weak_ptr<FolderScanControl> LastScan() { return Page().scanControl; }
};

TEST_F(SelectFileBlockingTest, ANamedPipeAmongTheFilesIsPassedOverWithoutWaitingForIt) {
    NamedPipe pipe(firmware.File("a_pipe.vorn.fw.xml"));
    ASSERT_TRUE(pipe.Created());
    pipe.ReleaseWaitersAfter(kGuardLimit);
    std::filesystem::create_symlink(pipe.Path(), firmware.File("b_link_to_pipe.vorn.fw.xml"));
    WriteValid("c_valid.vorn.fw.xml");
    RememberFolder(firmware.Path());
    RunWizard([&] {
        GoTo(WizardStep::SelectFile);
        EXPECT_TRUE(PumpUntil([&] { return !Page().ScanRuns(); }));
        EXPECT_EQ(std::vector<std::string>{"c_valid.vorn.fw.xml"}, ListedFiles());
        Click(IDC_BACK);
        EXPECT_EQ(WizardStep::Detect, frame->step);
        ClickCancel();
    });
    EXPECT_FALSE(pipe.GuardActed()) << "the scan waited for the pipe's other end";
}

TEST_F(SelectFileBlockingTest, AScanStuckInAFileIsLeftBehindAndItsLateRowsAreDropped) {
    WriteValid("a_valid.vorn.fw.xml");
    WriteValid("b_stalled.vorn.fw.xml");
    WriteValid("c_valid.vorn.fw.xml");
    RememberFolder(firmware.Path());
    StalledFile stalled(firmware.File("b_stalled.vorn.fw.xml"));
    RunWizard([&] {
        GoTo(WizardStep::SelectFile);
        ASSERT_TRUE(PumpUntil([&] { return stalled.Stuck() && List().GetItemCount() == 1; }));
        const std::weak_ptr<FolderScanControl> stuckScan = LastScan();

        // Leaving the page neither waits for the stuck scan nor freezes the buttons.
        Click(IDC_BACK);
        EXPECT_EQ(WizardStep::Detect, frame->step);
        EXPECT_FALSE(stalled.GuardActed()) << "leaving the page waited for the stuck scan";
        // Coming back lists the folder anew, past the file that stalled the other scan.
        GoTo(WizardStep::SelectFile);
        EXPECT_TRUE(PumpUntil([&] { return !Page().ScanRuns(); }));
        EXPECT_FALSE(stalled.GuardActed()) << "the new scan waited for the stuck one";
        const std::vector<std::string> listed = {"a_valid.vorn.fw.xml", "b_stalled.vorn.fw.xml",
                                                 "c_valid.vorn.fw.xml"};
        EXPECT_EQ(listed, ListedFiles());
        ui::testing::ClickItem(List(), 2);
        ASSERT_TRUE(NextEnabled());

        // The stuck scan goes on and ends: what it finds and its end change nothing.
        stalled.Release();
        EXPECT_TRUE(PumpUntil([&] { return stuckScan.expired(); }));
        ui::testing::PumpFor(50ms);
        EXPECT_EQ(listed, ListedFiles());
        EXPECT_EQ(2, SelectedRow());
        EXPECT_TRUE(NextEnabled());
        ClickCancel();
    });
}

TEST_F(SelectFileBlockingTest, TheWizardEndsWhileAScanIsStuckAndTheScanEndsAfterIt) {
    WriteValid("a_stalled.vorn.fw.xml");
    WriteValid("b_valid.vorn.fw.xml");
    RememberFolder(firmware.Path());
    StalledFile stalled(firmware.File("a_stalled.vorn.fw.xml"));
    std::weak_ptr<FolderScanControl> stuckScan;
    RunWizard([&] {
        GoTo(WizardStep::SelectFile);
        ASSERT_TRUE(PumpUntil([&] { return stalled.Stuck(); }));
        stuckScan = LastScan();
        ClickCancel();
    });
    EXPECT_FALSE(stalled.GuardActed()) << "closing the wizard waited for the stuck scan";
    // The wizard, its pages and the engine are gone before the scan goes on.
    frame.reset();
    engine.reset();
    stalled.Release();
    EXPECT_TRUE(PumpUntil([&] { return stuckScan.expired(); }));
}

}  // namespace
