// The wizard on a desktop, with input as the toolkit receives it from the X server: the window
// manager's close request (the title bar's close button, Alt+F4) is refused with its reason
// while an update runs, and finishes the wizard after the run; the window offers closing but
// neither maximising nor resizing.
#include <atomic>
#include <future>
#include <mutex>

#include "tests/ui/desktop_input.h"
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

}  // namespace
