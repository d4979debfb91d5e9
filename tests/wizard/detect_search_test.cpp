// "Detect" searches while the wizard goes on: against a serial line that nobody answers the
// search takes about 20 s, and meanwhile the wizard handles its events (it paints), shows a
// busy cursor and what it does, and takes no input that would start a second search or leave
// the page; the search keeps its steps in their order and ends as before. A teardown during a
// search waits for it and shows nothing of it.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "tests/platform/test_output.h"
#include "tests/wizard/detect_page_fixture.h"

namespace detect_test {
namespace {

// A serial line that nobody answers: a pseudo-terminal whose other side only counts the bytes
// that arrive, until the test hangs it up (from then on every probe fails at once).
class SilentLine {
public:
    SilentLine() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(master_, 0);
        EXPECT_EQ(0, ::grantpt(master_));
        EXPECT_EQ(0, ::unlockpt(master_));
        const char* name = ::ptsname(master_);
        path_ = name != nullptr ? name : "";
        // Held open, so that the line does not count as hung up between the program's uses.
        slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY);
        EXPECT_GE(slave_, 0);
        watcher_ = std::thread([this] { Watch(); });
    }
    ~SilentLine() {
        HangUp();
        watcher_.join();
        ::close(slave_);
    }
    SilentLine(const SilentLine&) = delete;
    SilentLine& operator=(const SilentLine&) = delete;

    const std::string& Path() const { return path_; }
    bool Probed() const { return received_ > 0; }
    void HangUp() { hangUp_ = true; }

private:
    void Watch() {
        while (!hangUp_) {
            pollfd line{master_, POLLIN, 0};
            if (::poll(&line, 1, 20) > 0 && (line.revents & POLLIN) != 0) {
                char bytes[256];
                const ssize_t got = ::read(master_, bytes, sizeof bytes);
                if (got > 0) {
                    received_ += static_cast<int>(got);
                }
            }
        }
        ::close(master_);
    }

    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    std::atomic<int> received_{0};
    std::atomic<bool> hangUp_{false};
    std::thread watcher_;
};

class DetectSearchTest : public DetectPageTest {
protected:
    void SelectComPort(int port) {
        CComboBox& combo = Page().comPortCombo;
        const int entry = combo.FindStringExact(-1, std::to_string(port));
        ASSERT_GE(entry, 0);
        ui::testing::SelectEntry(combo, entry);
    }
    std::string StatusText() { return PageControl(IDC_DETECT_STATUS).GetWindowText(); }
    bool WizardTakesInput() { return frame->IsWindowEnabled() != FALSE; }
};

TEST_F(DetectSearchTest, ASilentSerialLineIsSearchedWhileTheWizardPaintsAndTakesNoInput) {
    SilentLine line;
    StartReader(ReaderOfType(42), Transport::kSerial);
    RunWizard([&] {
        OpenDetectPage();
        SelectComPort(kSerialPort);
        Detect();
        ASSERT_EQ(1u, Rows().size());
        ASSERT_TRUE(NextEnabled());
        EXPECT_EQ("", StatusText());
        EXPECT_TRUE(WizardTakesInput());

        // The same port number now leads to the silent line. The click returns at once.
        SetSerialPort(line.Path());
        ClickOnPage(IDC_DETECT);
        EXPECT_TRUE(Page().SearchRuns());
        ASSERT_TRUE(
            ui::testing::PumpUntil([&] { return line.Probed(); }, std::chrono::seconds(30)));

        // The line is probed: the open connection was closed, the list emptied and Next
        // disabled before, and nothing is told yet.
        EXPECT_TRUE(Rows().empty());
        EXPECT_FALSE(NextEnabled());
        EXPECT_TRUE(MessageTexts().empty());
        // The wizard handles its events meanwhile (painting among them) ...
        bool handled = false;
        ui::Post([&handled] { handled = true; });
        EXPECT_TRUE(ui::testing::PumpUntil([&] { return handled; }));
        EXPECT_TRUE(Page().SearchRuns());
        EXPECT_TRUE(MessageTexts().empty());
        // ... shows that it searches ...
        EXPECT_TRUE(ui::IsWaitCursorShown());
        EXPECT_EQ("Searching for a Reader...", StatusText());
        // Kept with the build, to be looked at.
        EXPECT_TRUE(ui::testing::SaveScreenshot(
            *frame, vorn_test::TestOutputFile(VORN_WIZARD_TEST_OUTPUT, "detect-searching.png")));
        // ... and neither searches twice nor leaves the page.
        EXPECT_FALSE(WizardTakesInput());
        ClickOnPage(IDC_DETECT);
        ClickOnPage(IDC_PORT_TCP);
        Click(IDC_BACK);
        Click(IDC_CANCEL_FINISH);
        Click(IDC_LOG_OPTIONS);
        EXPECT_EQ(WizardStep::Detect, frame->step);
        EXPECT_EQ(0, Page().portType);
        EXPECT_TRUE(Page().SearchRuns());

        // Hung up, the line fails every probe left, and the search ends as it always did.
        line.HangUp();
        WaitForSearchEnd();
        EXPECT_EQ(std::vector<std::string>{"No Reader detected"}, MessageTexts());
        EXPECT_TRUE(Rows().empty());
        EXPECT_FALSE(NextEnabled());
        EXPECT_FALSE(ui::IsWaitCursorShown());
        EXPECT_EQ("", StatusText());
        EXPECT_TRUE(WizardTakesInput());
        // The keys go on at the button that started the search.
        EXPECT_EQ(&PageControl(IDC_DETECT), CWnd::GetFocus());
        ClickCancel();
    });
}

// The wizard takes no input during a search, so nothing a user does ends one; a teardown
// from elsewhere stops it at its next line setting and waits for it.
TEST_F(DetectSearchTest, ATeardownDuringASearchWaitsForItAndShowsNothingOfIt) {
    SilentLine line;
    SetSerialPort(line.Path());
    RunWizard([&] {
        OpenDetectPage();
        SelectComPort(kSerialPort);
        ClickOnPage(IDC_DETECT);
        ASSERT_TRUE(
            ui::testing::PumpUntil([&] { return line.Probed(); }, std::chrono::seconds(30)));
        closeRequested = true;
        frame->EndDialog(IDCANCEL);
    });
    // The wizard's windows are gone, the page with them; its search ended first.
    EXPECT_FALSE(Page().SearchRuns());
    EXPECT_FALSE(ui::IsWaitCursorShown());
    ui::testing::PumpFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(MessageTexts().empty());
}

}  // namespace
}  // namespace detect_test
