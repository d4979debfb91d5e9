// A screenshot of the example dialog, taken from the display: its size and where its
// controls are drawn must match the dialog's layout.
#include <wx/image.h>
#include <wx/window.h>

#include <set>

#include "tests/platform/test_output.h"
#include "tests/ui/gui_fixture.h"

namespace {

// Whether the pixel (x, y) of a screenshot is dark; one outside the screenshot fails the test.
bool IsDark(const wxImage& image, int x, int y) {
    if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight()) {
        ADD_FAILURE() << "(" << x << ", " << y << ") lies outside the screenshot of "
                      << image.GetWidth() << " x " << image.GetHeight() << " pixels";
        return false;
    }
    return image.GetRed(x, y) < 60 && image.GetGreen(x, y) < 60 && image.GetBlue(x, y) < 60;
}

ui::PixelRect PlaceInDialog(CDialog& dialog, int id) {
    const CRect rect = RectInDialog(dialog, *dialog.GetDlgItem(id));
    return ui::PixelRect{rect.left, rect.top, rect.Width(), rect.Height()};
}

// Takes screenshots of `dialog` into `path` until one shows the pixel (x, y) dark, for as
// long as painting takes on a busy machine; the last one is in `shot`.
bool PumpUntilDrawnDark(CWnd& dialog, const std::string& path, int x, int y, wxImage& shot) {
    return ui::testing::PumpUntil([&] {
        return ui::testing::SaveScreenshot(dialog, path) &&
               shot.LoadFile(path, wxBITMAP_TYPE_PNG) && x < shot.GetWidth() &&
               y < shot.GetHeight() && IsDark(shot, x, y);
    });
}

TEST_F(ExampleDialogTest, ScreenshotHasTheTemplatesSizeAndDrawsControlsWhereItPutsThem) {
    wxWindow* window = dialog->GetWxWindow();
    ASSERT_TRUE(ui::testing::PumpUntil([window] { return window->IsShownOnScreen(); }));

    // The black frame 1110 at (140, 104, 50, 20) dialog units.
    CRect planned{140, 104, 190, 124};
    dialog->MapDialogRect(&planned);
    const ui::PixelRect frame = PlaceInDialog(*dialog, example::kFrame);
    EXPECT_EQ(planned.Width(), frame.width);
    EXPECT_EQ(planned.Height(), frame.height);

    const std::string path = vorn_test::TestOutputFile(VORN_UI_TEST_OUTPUT, "example_dialog.png");
    wxImage shot;
    // The dialog has painted once the frame's last corner shows.
    const int right = frame.x + frame.width - 1;
    const int bottom = frame.y + frame.height - 1;
    ASSERT_TRUE(PumpUntilDrawnDark(*dialog, path, right, bottom, shot));
    CRect client;
    dialog->GetClientRect(&client);
    EXPECT_EQ(client.Width(), shot.GetWidth());
    EXPECT_EQ(client.Height(), shot.GetHeight());
    EXPECT_TRUE(IsDark(shot, frame.x, frame.y));
    EXPECT_TRUE(IsDark(shot, frame.x + frame.width / 2, frame.y));
    EXPECT_TRUE(IsDark(shot, frame.x, frame.y + frame.height / 2));
    EXPECT_FALSE(IsDark(shot, frame.x - 2, frame.y - 2));                 // just outside
    EXPECT_FALSE(IsDark(shot, frame.x + 5, frame.y + frame.height / 2));  // inside

    // The OK button at (140, 7, 50, 14): its label makes its area more than one colour,
    // while the empty dialog ground beside it is plain.
    const ui::PixelRect ok = PlaceInDialog(*dialog, IDOK);
    std::set<unsigned long> buttonColours;
    for (int x = ok.x + 2; x < ok.x + ok.width - 2; ++x) {
        for (int y = ok.y + 2; y < ok.y + ok.height - 2; ++y) {
            buttonColours.insert((static_cast<unsigned long>(shot.GetRed(x, y)) << 16) |
                                 (shot.GetGreen(x, y) << 8) | shot.GetBlue(x, y));
        }
    }
    EXPECT_GT(buttonColours.size(), 2u);
}

TEST_F(ExampleDialogTest, EveryScreenshotShowsTheScreenAsItIsThen) {
    ASSERT_TRUE(
        ui::testing::PumpUntil([this] { return dialog->GetWxWindow()->IsShownOnScreen(); }));
    const std::string path =
        vorn_test::TestOutputFile(VORN_UI_TEST_OUTPUT, "example_dialog_changed.png");
    const ui::PixelRect frame = PlaceInDialog(*dialog, example::kFrame);
    // Each change shows in a later screenshot, however long painting takes.
    const auto frameShown = [&](bool shown) {
        return ui::testing::PumpUntil([&] {
            wxImage shot;
            return ui::testing::SaveScreenshot(*dialog, path) &&
                   shot.LoadFile(path, wxBITMAP_TYPE_PNG) &&
                   IsDark(shot, frame.x, frame.y) == shown;
        });
    };
    EXPECT_TRUE(frameShown(true));
    dialog->GetDlgItem(example::kFrame)->ShowWindow(SW_HIDE);
    EXPECT_TRUE(frameShown(false));
    dialog->GetDlgItem(example::kFrame)->ShowWindow(SW_SHOW);
    EXPECT_TRUE(frameShown(true));
}

}  // namespace
