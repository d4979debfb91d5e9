// The message of "Show Logfile" for logs that could not be shown, in the box the user sees: with
// the long names of kept logs in a deep folder its first line is far wider than the screen, and
// the box still shows every character of it, narrower than the screen. A folder with a long
// right-to-left name breaks inside the name, and every line still reads left to right, as the
// message does unbroken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/test_output.h"
#include "tests/ui/shown_message_box.h"
#include "wizard/frame/logfile_openers.h"

namespace {

TEST(LogfileMessage, ALongFolderAndLongNamesAreShownWholeInABoxNarrowerThanTheScreen) {
    // Folders deeper than a line is wide, and the run suffix of kept logs.
    const struct {
        const char* name;
        std::string folder;
    } kFolders[] = {
        {"latin", "/srv/service-workshop/" + std::string(90, 'w') + "/firmware-updates/" +
                      std::string(70, 'x')},
        {"hebrew", "/srv/service-workshop/" + shown_box::Repeated("שלום", 30) +
                       "/firmware-updates/" + std::string(70, 'x')},
    };
    const std::string suffix = "_RV_KDR14.xx_2026-12-14_21-42-36_TCP-IP_192.168.100.200.txt";
    for (const auto& entry : kFolders) {
        SCOPED_TRACE(entry.name);
        const std::vector<std::string> logs = {entry.folder + "/QSCOM_LogFile_V03.04.00" + suffix,
                                               entry.folder + "/QSVRX_LogFile" + suffix,
                                               entry.folder + "/FwUpdLogFile" + suffix};
        const std::string text = LogfilesNotShownText(logs);
        ASSERT_GT(text.find('\n'), 200u) << text;

        const shown_box::ShownBox shown = shown_box::Show(
            text, "VORNFlashWizard", MB_OK | MB_ICONEXCLAMATION,
            vorn_test::TestOutputFile(VORN_WIZARD_TEST_OUTPUT,
                                      std::string("logfile-message-") + entry.name + ".png"));
        ASSERT_TRUE(shown.found);
        EXPECT_EQ(IDOK, shown.answer);
        EXPECT_EQ("", shown.hidden);
        EXPECT_EQ(shown_box::Printed(text), shown_box::Printed(shown.lines));
        EXPECT_LT(shown.box.width, shown.screen.width);
        EXPECT_TRUE(shown.screen.Contains(shown.box));
        EXPECT_FALSE(shown.scrolls);
        ASSERT_EQ(shown.lines.size(), shown.rightToLeft.size());
        for (std::size_t line = 0; line < shown.lines.size(); ++line) {
            EXPECT_FALSE(shown.rightToLeft[line]) << "\"" << shown.lines[line] << "\"";
        }
    }
}

}  // namespace
