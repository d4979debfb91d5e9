// The Welcome page under a real window: a screenshot of the wizard as it opens, saved with
// the test run, shows the greeting picture whole; and the page enables Next when Back
// returns to it.
#include <wx/image.h>

#include <filesystem>
#include <optional>

#include "tests/wizard/wizard_fixture.h"
#include "wizard/resources/wizard_pictures.h"

namespace {

struct Offset {
    int x = 0;
    int y = 0;
};

bool Matches(const wxImage& shot, const ui::Image& picture, Offset at, int x, int y) {
    const std::size_t index = (static_cast<std::size_t>(y) * picture.width + x) * 3;
    return shot.GetRed(at.x + x, at.y + y) == picture.rgb[index] &&
           shot.GetGreen(at.x + x, at.y + y) == picture.rgb[index + 1] &&
           shot.GetBlue(at.x + x, at.y + y) == picture.rgb[index + 2];
}

// Where the screenshot shows the picture pixel for pixel, if anywhere.
std::optional<Offset> FindPicture(const wxImage& shot, const ui::Image& picture) {
    for (int y = 0; y + picture.height <= shot.GetHeight(); ++y) {
        for (int x = 0; x + picture.width <= shot.GetWidth(); ++x) {
            bool all = true;
            for (int row = 0; row < picture.height && all; ++row) {
                for (int column = 0; column < picture.width && all; ++column) {
                    all = Matches(shot, picture, {x, y}, column, row);
                }
            }
            if (all) {
                return Offset{x, y};
            }
        }
    }
    return std::nullopt;
}

class WelcomePageTest : public WizardFrameTest {};

TEST_F(WelcomePageTest, TheScreenshotShowsTheGreetingPictureWhole) {
    const std::string path = std::string(VORN_WIZARD_TEST_OUTPUT) + "/welcome_page.png";
    std::filesystem::create_directories(VORN_WIZARD_TEST_OUTPUT);
    std::filesystem::remove(path);
    const ui::Image picture = DrawWelcomePicture();
    ASSERT_EQ(kWelcomePictureWidth, picture.width);
    ASSERT_EQ(kWelcomePictureHeight, picture.height);
    std::optional<Offset> found;
    RunWizard([&] {
        ASSERT_TRUE(ui::testing::PumpUntil([&] { return frame->welcomePage->IsWindowVisible(); }));
        // Screenshots until one shows the picture, for as long as painting takes.
        ui::testing::PumpUntil([&] {
            wxImage shot;
            if (ui::testing::SaveScreenshot(*frame, path) &&
                shot.LoadFile(path, wxBITMAP_TYPE_PNG)) {
                found = FindPicture(shot, picture);
            }
            return found.has_value();
        });
        ClickCancel();
    });
    ASSERT_TRUE(found) << "the greeting picture is not in " << path;
    // Control 1020 at (53, 21) dialog units on the page, which lies on the page area.
    EXPECT_NEAR(88, found->x, 3);
    EXPECT_NEAR(44, found->y, 3);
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
