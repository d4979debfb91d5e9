// The wizard on a desktop, with input as the toolkit receives it from the X server: the window
// manager's close request (the title bar's close button, Alt+F4) is refused with its reason
// while an update runs, and finishes the wizard after the run; the window offers closing but
// neither maximising nor resizing; Escape does nothing while an update runs; after a run the
// focus is on the enabled default button, where Enter and Escape act; and a keyboard user picks a
// listed firmware file with any key that picks in a list and goes on with Tab and Enter.
#include <atomic>
#include <future>
#include <mutex>

#include "tests/ui/desktop_input.h"
#include "tests/wizard/file_choice_fixture.h"
#include "tests/wizard/update_page_fixture.h"

namespace {

using ui::testing::PumpUntil;

TEST_F(WizardFrameTest, TheWindowOffersClosingButNeitherMaximisingNorResizing) {
    RunWizard([&] {
        const desktop::WindowOffer offer = desktop::OfferOf(*frame);
        ASSERT_TRUE(offer.hintsRead);
        EXPECT_TRUE(offer.close);
        EXPECT_FALSE(offer.maximize);
        EXPECT_FALSE(offer.resize);
        EXPECT_TRUE(offer.fixedSize);
    });
}

class UpdateOnDesktopTest : public UpdatePageTest {
protected:
    // Starts a run whose upload waits until Release().
    void StartHeldRun() {
        procedures.SetAction(kProcedure, [this](QSDM_FwUpdModule&) {
            uploading = true;
            released.wait();
        });
        ChooseFile({"RFC"});
        ShowUpdatePage();
        ClickOnPage(IDC_START_UPDATE);
        EXPECT_TRUE(PumpUntil([this] { return uploading.load(); }));
    }
    void Release() {
        std::call_once(releasedOnce, [this] { release.set_value(); });
    }
    // A run that ends at once, and its end handled.
    void RunToTheEnd() {
        procedures.SetAction(kProcedure, [](QSDM_FwUpdModule&) {});
        ChooseFile({"RFC"});
        ShowUpdatePage();
        ASSERT_TRUE(desktop::TypeKey(PageItem(IDC_START_UPDATE), {"Return"}));
        WaitForTheEndOfTheRun();
    }
    void TearDown() override {
        Release();
        UpdatePageTest::TearDown();
    }

    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::once_flag releasedOnce;
    std::atomic<bool> uploading{false};
};

TEST_F(UpdateOnDesktopTest, ClosingWhileAnUpdateRunsIsRefusedWithTheReasonAndFinishesAfterIt) {
    RunWizard([&] {
        StartHeldRun();
        ASSERT_TRUE(desktop::RequestClose(*frame));
        EXPECT_TRUE(frame->IsWindowVisible());
        EXPECT_FALSE(engine->cancelRequested);
        const std::vector<std::string> texts = MessageTexts();
        ASSERT_EQ(1u, texts.size());
        EXPECT_NE(std::string::npos, texts[0].find("without a working firmware"));

        Release();
        WaitForTheEndOfTheRun();
        ASSERT_TRUE(desktop::RequestClose(*frame));  // "Finish" now
        EXPECT_FALSE(frame->IsWindowVisible());
    });
    EXPECT_EQ(1u, procedures.Calls().size());
    EXPECT_EQ(1u, MessageTexts().size());
}

// Escape is Cancel, and Cancel is off while a run goes on: the key does nothing then, inside
// the page as on the frame, and says nothing either; once the run has ended it finishes.
TEST_F(UpdateOnDesktopTest, EscapeWhileAnUpdateRunsDoesNothingAndFinishesAfterIt) {
    const INT_PTR result = RunWizard([&] {
        StartHeldRun();
        ASSERT_TRUE(desktop::TypeKey(PageItem(IDC_LOG_VIEW), {"Escape"}));
        ASSERT_TRUE(desktop::TypeKeyHere(*frame, {"Escape"}));
        EXPECT_TRUE(frame->IsWindowVisible());
        EXPECT_FALSE(engine->cancelRequested);
        EXPECT_TRUE(MessageTexts().empty());

        Release();
        WaitForTheEndOfTheRun();
        ASSERT_TRUE(desktop::TypeKey(PageItem(IDC_LOG_VIEW), {"Escape"}));  // "Finish" now
        closeRequested = !frame->IsWindowVisible();
        EXPECT_TRUE(closeRequested) << "the wizard is still open";
    });
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_EQ(1u, procedures.Calls().size());
}

TEST_F(UpdateOnDesktopTest, TheRefusalGoesFromTheScreenWhenTheRunEnds) {
    RunWizard([&] {
        StartHeldRun();
        // The run ends while the refusal is on the screen.
        messageBoxes.HoldOpen([this] { Release(); });
        ASSERT_TRUE(desktop::RequestClose(*frame));
        const std::vector<ui::testing::MessageBoxCall> boxes = messageBoxes.Calls();
        ASSERT_EQ(1u, boxes.size());
        EXPECT_NE(std::string::npos, boxes[0].text.find("still running"));
        EXPECT_TRUE(boxes[0].endedByProgram) << "the refusal stayed after the run had ended";
        EXPECT_TRUE(frame->IsWindowVisible());
        EXPECT_EQ("Finish", Control(IDC_CANCEL_FINISH).GetWindowText());
        ASSERT_TRUE(desktop::RequestClose(*frame));
        EXPECT_FALSE(frame->IsWindowVisible());
    });
    EXPECT_EQ(1u, MessageTexts().size());
}

TEST_F(UpdateOnDesktopTest, AfterARunEnterActsOnTheEnabledDefaultButton) {
    RunWizard([&] {
        RunToTheEnd();
        EXPECT_EQ(&Control(IDC_NEXT), CWnd::GetFocus());
        ASSERT_TRUE(desktop::TypeKeyHere(*frame, {"Return"}));  // "Next Reader"
        EXPECT_EQ(WizardStep::Detect, frame->step);
        ClickCancel();
    });
}

TEST_F(UpdateOnDesktopTest, AfterARunEscapeEndsTheWizard) {
    const INT_PTR result = RunWizard([&] {
        RunToTheEnd();
        ASSERT_TRUE(desktop::TypeKeyHere(*frame, {"Escape"}));
        EXPECT_FALSE(frame->IsWindowVisible());
    });
    EXPECT_EQ(IDCANCEL, result);
}

class FileByKeyboardTest : public FileChoiceTest {};

TEST_F(FileByKeyboardTest, EachKeyThatPicksInAListChoosesTheOneListedFileAndTabReachesNext) {
    WriteFirmware(firmware, "only.vorn.fw.xml", FirmwareFor(kReaderType, 2));
    RememberFolder(firmware.Path());
    const desktop::Key keys[] = {{"space"}, {"Return"}, {"Down"}, {"Up"},
                                 {"Home"},  {"End"},    {"Next"}, {"KP_Down"}};
    RunWizard([&] {
        GoToSelectFile();
        ASSERT_EQ(1, List().GetItemCount());
        for (const desktop::Key& key : keys) {
            SCOPED_TRACE(key.name);
            List().SetItemState(0, 0, LVIS_SELECTED);
            ASSERT_FALSE(NextEnabled());
            ASSERT_TRUE(desktop::TypeKey(List(), key));
            EXPECT_EQ(0, SelectedRow());
            EXPECT_EQ("only.vorn.fw.xml", frame->chosenFile);
            EXPECT_TRUE(NextEnabled());
            EXPECT_EQ(WizardStep::SelectFile, frame->step);
        }
        // Tab goes on to Next (past the page's pictures), where Enter acts.
        ASSERT_TRUE(desktop::TypeKey(List(), {"Tab"}));
        EXPECT_EQ(&Control(IDC_NEXT), CWnd::GetFocus());
        ASSERT_TRUE(desktop::TypeKeyHere(*frame, {"Return"}));
        EXPECT_EQ(WizardStep::Summary, frame->step);
        ClickCancel();
    });
}

}  // namespace
