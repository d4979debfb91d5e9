// The application's start-up: the maker's libraries at, above and below their minimum
// versions (the exact message, one line per library that is too old), a failed sockets
// start, and a start that runs the wizard; the exit code is 0 in every case.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/ui/framework.h"
#include "platform/ui/test_hooks.h"
#include "tests/wizard/maker_version_shim.h"
#include "wizard/app/vorn_flash_wizard_app.h"
#include "wizard/resources/frame_template.h"

namespace {

// This is the first line of the start-up message box text. The per-library lines follow it.
constexpr char kVersionConflict[] =
    "Error in Module QSDM: Version conflict with one or more dependent libraries";

// reported holds the library and version pairs that override what the libraries report. result is
// what CheckLibraryVersions must return, and message is the text it must leave.
struct VersionCase {
    std::vector<std::pair<std::string, std::string>> reported;  // library, version
    int result;
    std::string message;
};

// "7.6.0" passes against the minimum "07.06.00", and "3.0.0" fails against "03.01.00", so leading
// zeros do not matter. "unknown" counts as too old. The failing lines are joined by "\n" with none
// after the last.
TEST(LibraryVersions, AreComparedAsNumbersAndEachTooOldLibraryGetsItsLine) {
    const std::vector<VersionCase> cases = {
        {{}, 0, ""},  // the stand-ins report exactly their minimums
        {{{"QSVRX", "7.6.0"}}, 0, ""},
        {{{"QSVRX", "07.10.00"}, {"QSUSB", "06.00.00"}}, 0, ""},
        {{{"QSVRX", "07.05.99"}},
         -149,
         "QSVRX: V07.05.99 detected, but at least V07.06.00 expected"},
        {{{"QSCOM", "03.03.09"}, {"QSTCP", "3.0.0"}},
         -149,
         "QSCOM: V03.03.09 detected, but at least V03.04.00 expected\n"
         "QSTCP: V3.0.0 detected, but at least V03.01.00 expected"},
        {{{"QSFU", "unknown"}}, -149, "QSFU: Vunknown detected, but at least V02.02.00 expected"},
        {{{"QSVRX", "1.0.0"},
          {"QSFU", "1.0.0"},
          {"QSCOM", "1.0.0"},
          {"QSUSB", "1.0.0"},
          {"QSTCP", "1.0.0"}},
         -149,
         "QSVRX: V1.0.0 detected, but at least V07.06.00 expected\n"
         "QSFU: V1.0.0 detected, but at least V02.02.00 expected\n"
         "QSCOM: V1.0.0 detected, but at least V03.04.00 expected\n"
         "QSUSB: V1.0.0 detected, but at least V05.01.00 expected\n"
         "QSTCP: V1.0.0 detected, but at least V03.01.00 expected"},
    };
    for (const VersionCase& versionCase : cases) {
        // Each override lives until the end of its iteration, so no case sees another case's
        // versions.
        std::vector<std::unique_ptr<ScopedLibraryVersion>> reported;
        std::string what;
        for (const auto& [library, version] : versionCase.reported) {
            reported.push_back(std::make_unique<ScopedLibraryVersion>(library, version));
            // This builds the trace text, for example "QSCOM 03.03.09; QSTCP 3.0.0; ".
            what += library + " " + version + "; ";
        }
        SCOPED_TRACE(what);
        std::string message;
        // Any library that is too old gives -149. When every library meets its minimum, the result
        // is 0 and the message stays empty.
        EXPECT_EQ(versionCase.result, CVORNFlashWizardApp::CheckLibraryVersions(message));
        EXPECT_EQ(versionCase.message, message);
    }
}

// InitInstance returning FALSE ends the start, yet ExitInstance still gives exit code 0.
TEST(ApplicationStart, TooOldLibrariesEndTheStartWithOneMessageAndExitCodeZero) {
    const ScopedLibraryVersion oldSerial("QSCOM", "03.03.09");
    const ScopedLibraryVersion oldTcp("QSTCP", "03.00.00");
    ui::testing::MessageBoxScript boxes;
    ui::testing::ModalScript dialogs;
    CVORNFlashWizardApp application;
    EXPECT_FALSE(application.InitInstance());
    EXPECT_EQ(0, application.ExitInstance());

    const std::vector<ui::testing::MessageBoxCall> calls = boxes.Calls();
    ASSERT_EQ(1u, calls.size());
    // Unlike the message from CheckLibraryVersions, the box text puts a newline after the conflict
    // line and another after the last library line.
    EXPECT_EQ(std::string(kVersionConflict) +
                  "\nQSCOM: V03.03.09 detected, but at least V03.04.00 expected"
                  "\nQSTCP: V03.00.00 detected, but at least V03.01.00 expected\n",
              calls[0].text);
    EXPECT_EQ(AfxGetAppName(), calls[0].caption);
    EXPECT_EQ(MB_OK, calls[0].type);
    // No modal template was recorded, which shows the wizard never opened.
    EXPECT_TRUE(dialogs.TemplateIds().empty());  // no wizard
}

TEST(ApplicationStart, ASocketsFailureEndsTheStartBeforeAnyVersionIsRead) {
    class NoSocketsApp : public CVORNFlashWizardApp {
    protected:
        // This makes the sockets start fail so the rest of InitInstance can be observed.
        BOOL InitSockets() override { return FALSE; }
    };
    ui::testing::MessageBoxScript boxes;
    NoSocketsApp application;
    const int readsBefore = LibraryVersionReads();
    EXPECT_FALSE(application.InitInstance());
    EXPECT_EQ(0, application.ExitInstance());
    // The read count is unchanged, which proves the version check never ran.
    EXPECT_EQ(readsBefore, LibraryVersionReads());
    const std::vector<ui::testing::MessageBoxCall> calls = boxes.Calls();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ("Windows sockets initialization failed.", calls[0].text);
}

TEST(ApplicationStart, LibrariesAtTheirMinimumsRunTheWizardUntilItIsClosed) {
    // Only QSVRX is above its minimum, and the other libraries report exactly theirs, so the start
    // proceeds.
    const ScopedLibraryVersion newerReaderLibrary("QSVRX", "07.10.00");
    ui::testing::MessageBoxScript boxes;
    ui::testing::ModalScript dialogs;
    // This closes the wizard with IDCANCEL as soon as it is shown, so its modal run returns.
    dialogs.Then([](CDialog& wizard) { wizard.EndDialog(IDCANCEL); });
    CVORNFlashWizardApp application;
    EXPECT_TRUE(application.InitInstance());
    EXPECT_EQ(0, application.ExitInstance());
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_EQ(std::vector<int>{IDD_FWUPD_MAIN}, dialogs.TemplateIds());
    // After the wizard closes, the reader is left unconnected.
    EXPECT_FALSE(application.Reader().IsConnected());
}

}  // namespace
