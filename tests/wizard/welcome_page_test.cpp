// The Welcome page under a real window: a screenshot of the wizard as it opens, saved with
// the test run, shows the greeting picture whole; and the page enables Next when Back
// returns to it.
#include <wx/image.h>

#include <filesystem>

#include "tests/platform/test_output.h"
#include "tests/wizard/wizard_fixture.h"
#include "wizard/resources/page_resources.h"
#include "wizard/resources/welcome_template.h"
#include "wizard/resources/wizard_pictures.h"

namespace {

struct Offset {
    int x = 0;
    int y = 0;
};

bool Matches(const wxImage& shot, const ui::testing::RgbImage& picture, Offset at, int x, int y) {
    const std::size_t index = (static_cast<std::size_t>(y) * picture.width + x) * 3;
    return shot.GetRed(at.x + x, at.y + y) == picture.rgb[index] &&
           shot.GetGreen(at.x + x, at.y + y) == picture.rgb[index + 1] &&
           shot.GetBlue(at.x + x, at.y + y) == picture.rgb[index + 2];
}

// Whether the screenshot shows the picture pixel for pixel at that place.
bool ShowsAt(const wxImage& shot, const ui::testing::RgbImage& picture, Offset at) {
    if (picture.width <= 0 || at.x + picture.width > shot.GetWidth() ||
        at.y + picture.height > shot.GetHeight()) {
        return false;
    }
    for (int row = 0; row < picture.height; ++row) {
        for (int column = 0; column < picture.width; ++column) {
            if (!Matches(shot, picture, at, column, row)) {
                return false;
            }
        }
    }
    return true;
}

class WelcomePageTest : public WizardFrameTest {};

TEST_F(WelcomePageTest, TheScreenshotShowsTheGreetingPictureWholeAtItsSizeInDialogUnits) {
    const std::string path = vorn_test::TestOutputFile(VORN_WIZARD_TEST_OUTPUT, "welcome_page.png");
    std::filesystem::remove(path);
    CRect place;
    CRect planned;
    bool shown = false;
    RunWizard([&] {
        ASSERT_TRUE(ui::testing::PumpUntil([&] { return frame->welcomePage->IsWindowVisible(); }));
        CWnd* pictureWindow = frame->welcomePage->GetDlgItem(IDC_WELCOME_PICTURE);
        ASSERT_NE(nullptr, pictureWindow);
        pictureWindow->GetWindowRect(&place);
        frame->ScreenToClient(&place);
        // As large as the picture says in the page's dialog units.
        const ui::Picture greeting = WelcomePicture();
        planned = CRect{0, 0, greeting.cx, greeting.cy};
        frame->welcomePage->MapDialogRect(&planned);
        const ui::testing::RgbImage picture =
            ui::testing::RenderPicture(IDB_WELCOME, place.Width(), place.Height());
        // Screenshots until one shows the picture whole, for as long as painting takes.
        shown = ui::testing::PumpUntil([&] {
            wxImage shot;
            return ui::testing::SaveScreenshot(*frame, path) &&
                   shot.LoadFile(path, wxBITMAP_TYPE_PNG) &&
                   ShowsAt(shot, picture, {place.left, place.top});
        });
        ClickCancel();
    });
    EXPECT_EQ(planned.Width(), place.Width());
    EXPECT_EQ(planned.Height(), place.Height());
    EXPECT_TRUE(shown) << "the greeting picture is not whole in " << path;
}

TEST_F(WelcomePageTest, BackToTheWelcomePageEnablesNextAgain) {
    RunWizard([&] {
        Click(IDC_NEXT);
        frame->EnableNextButton(FALSE);  // as the Detect page does while no reader is listed
        Click(IDC_BACK);
        EXPECT_EQ(WizardStep::Welcome, frame->step);
        EXPECT_TRUE(Control(IDC_NEXT).IsWindowEnabled());
        EXPECT_EQ("Next >", Control(IDC_NEXT).GetWindowText());
        EXPECT_FALSE(Control(IDC_BACK).IsWindowEnabled());
        ClickCancel();
    });
}

}  // namespace
