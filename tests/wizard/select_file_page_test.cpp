// The Select File page with its folder scan: which files of a folder are listed for the
// detected reader (with and without the show-all box), the folder field and the folder
// browser with the settings file, names of another encoding, restarts in the middle of a
// scan, the user's choice and when it is selected again, the right-click verification, and
// leaving the page while a scan runs.
#include <wx/display.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/ini_file.h"
#include "tests/ui/list_columns_check.h"
#include "tests/wizard/file_choice_fixture.h"
#include "wizard/frame/wizard_messages.h"

namespace {

using ui::testing::PumpUntil;

// "YYYY-MM-DD".
bool IsDateText(const std::string& text) {
    // Only the shape is checked: exactly ten characters, dashes at positions 4 and 7, and every
    // character a digit or a dash. So "1234-56-78" passes, because months and days are not checked
    // against any range.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return false;
    }
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == '-' || (c >= '0' && c <= '9'); });
}

// Adds three helpers to FileChoiceTest: one fills the firmware folder with files that should and
// should not be listed, one reads the remembered folder back from the settings file, and one
// toggles the show-all box and waits for the scan that the toggle restarts.
class SelectFilePageTest : public FileChoiceTest {
protected:
    // Valid files for the detected reader in both formats and everything that must not be
    // listed: a wrong checksum, another reader type, a file of the pattern that is no firmware
    // file, a folder of the pattern and a firmware file of another name.
    void MakeMixedFolder() {
        // The second valid name starts with an upper-case B. A plain byte sort would put "B..."
        // before "a...", so the expected order a, B shows that name order ignores case.
        WriteFirmware(firmware, "a_valid_v1.vorn.fw.xml", FirmwareFor(kReaderType, 1));
        WriteFirmware(firmware, "B_valid_v2.vorn.fw.xml", FirmwareFor(kReaderType, 2));
        fwtest::GenFile badChecksum = FirmwareFor(kReaderType, 2);
        // XOR with 0x0101 flips two bits of the correct checksum, so the stored value always
        // differs from it while the rest of the document stays valid.
        badChecksum.checksum = fwtest::DocumentChecksum(badChecksum) ^ 0x0101;
        WriteFirmware(firmware, "c_bad_checksum.vorn.fw.xml", badChecksum);
        WriteFirmware(firmware, "d_other_reader.vorn.fw.xml", FirmwareFor(84, 1));
        // This file matches the name pattern and is XML, but its document type is not firmware.
        // Its header alone must keep it off the list, even with the show-all box ticked.
        firmware.Write("e_not_firmware.vorn.fw.xml",
                       "<?xml version=\"1.0\"?>\r\n<VORN>\r\n<file-header>\r\n"
                       "<document-type>Reader Configuration File</document-type>\r\n"
                       "</file-header>\r\n</VORN>\r\n");
        // A directory whose name matches the pattern; the scan must pass over it rather than try
        // to read it as a file.
        std::filesystem::create_directory(firmware.File("f_folder.vorn.fw.xml"));
        // The content is valid for the reader, but the name lacks the .vorn.fw.xml ending. Only
        // the name filter keeps it out, and it stays out with show-all too.
        WriteFirmware(firmware, "g_valid.xml", FirmwareFor(kReaderType, 1));
        RememberFolder(firmware.Path());
    }

    std::string Setting() {
        return platform::IniFile(frame->settingsFilePath)
            .ReadString("LastPath", "Path", "<none>", 4096);
    }

    // Every click flips the box and restarts the scan, so the list can only be read after
    // WaitForScan.
    void TickShowAll() {
        ui::testing::Click(PageControl(IDC_SHOW_ALL_FILES));
        WaitForScan();
    }
};

TEST_F(SelectFilePageTest, ListsOnlyTheFilesThatVerifyAndFitTheReaderInNameOrder) {
    MakeMixedFolder();
    RunWizard([&] {
        GoToSelectFile();
        // Of the mixed folder, the wrong checksum, the other reader type, the non-firmware file,
        // the folder and the misnamed file are all dropped.
        EXPECT_EQ((std::vector<std::string>{"a_valid_v1.vorn.fw.xml", "B_valid_v2.vorn.fw.xml"}),
                  ListedFiles());
        // The second column must hold a date in the shape IsDateText checks; the third column only
        // has to be non-empty.
        EXPECT_TRUE(IsDateText(List().GetItemText(0, 1))) << List().GetItemText(0, 1);
        EXPECT_FALSE(List().GetItemText(0, 2).empty());
        // This test does not call UseFrameWithRepeatOption, so the show-all box stays hidden.
        EXPECT_FALSE(PageControl(IDC_SHOW_ALL_FILES).IsWindowVisible());
        EXPECT_EQ(firmware.Path(), PageControl(IDC_FOLDER_PATH).GetWindowText());
        // The remembered folder fills the field and is also copied into the global
        // g_ConnectionSettings.
        EXPECT_EQ(firmware.Path(), g_ConnectionSettings.firmwareFolder);
        EXPECT_FALSE(NextEnabled());
        ClickCancel();
    });
}

// A short name leaves the list room to spare, which the last column takes; a name longer than
// the screen is wide makes the list scroll while the wizard stays on the screen.
struct FileNameCase {
    // Placed in the folder as the only firmware file.
    const char* name;
    // True when the name fits on the screen, so the columns can also be expected to fill the list
    // and stay within it.
    bool fitsOnTheScreen;
};

class FileListColumnsTest : public SelectFilePageTest,
                            public ::testing::WithParamInterface<FileNameCase> {};

TEST_P(FileListColumnsTest, ShowEveryTextWholeAndKeepTheWizardOnTheScreen) {
    WriteFirmware(firmware, GetParam().name, FirmwareFor(kReaderType, 2));
    RememberFolder(firmware.Path());
    RunWizard([&] {
        GoToSelectFile();
        ASSERT_EQ(std::vector<std::string>{GetParam().name}, ListedFiles());
        // A name wider than the screen makes the list scroll, so the fill and within-list checks
        // only hold for the short name.
        if (GetParam().fitsOnTheScreen) {
            ui::testing::WaitForColumnsToFillList(List());
            ui::testing::ExpectColumnsWithinList(List());
        }
        ui::testing::ExpectColumnsShowEveryText(List());
        ui::testing::ExpectWhollyWithin(List(), Control(IDC_PAGE_AREA));
        const wxWindow* window = frame->GetWxWindow();
        // The wizard's right edge must not pass the right edge of the first display's client area.
        const wxRect screen = wxDisplay(0u).GetClientArea();
        EXPECT_LE(window->GetScreenRect().GetRight(), screen.GetRight());
        ClickCancel();
    });
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileListColumnsTest,
    ::testing::Values(FileNameCase{"a.vorn.fw.xml", true},
                      FileNameCase{"firmware_for_the_reader_in_the_second_warehouse_gate_with_the_"
                                   "new_antenna_board_release_candidate_three_and_the_notes_of_"
                                   "the_field_test_in_the_spring.vorn.fw.xml",
                                   false}));

TEST_F(SelectFilePageTest, TheShowAllBoxListsUnverifiedFilesButNeverOthersThanFirmwareFiles) {
    MakeMixedFolder();
    UseFrameWithRepeatOption();
    RunWizard([&] {
        GoToSelectFile();
        EXPECT_TRUE(PageControl(IDC_SHOW_ALL_FILES).IsWindowVisible());
        TickShowAll();
        // With the box ticked, files that fail verification or fit another reader are listed too.
        // The non-firmware file, the folder and the misnamed file still are not.
        EXPECT_EQ(
            (std::vector<std::string>{"a_valid_v1.vorn.fw.xml", "B_valid_v2.vorn.fw.xml",
                                      "c_bad_checksum.vorn.fw.xml", "d_other_reader.vorn.fw.xml"}),
            ListedFiles());
        // The second click clears the box, and the list falls back to the two fitting files.
        TickShowAll();
        EXPECT_EQ(2, List().GetItemCount());
        ClickCancel();
    });
}

TEST_F(SelectFilePageTest, TypingTheFolderWritesTheSettingAndRescansOnEveryCharacter) {
    WriteFirmware(firmware, "only.vorn.fw.xml", FirmwareFor(kReaderType, 1));
    RunWizard([&] {
        GoToSelectFile();
        // Nothing remembered yet: an empty field, and the key written empty.
        EXPECT_EQ("", PageControl(IDC_FOLDER_PATH).GetWindowText());
        EXPECT_EQ("", Setting());
        EXPECT_EQ(0, List().GetItemCount());

        const std::string& folder = firmware.Path();
        // Types the last four prefixes of the path, from three characters short up to the whole
        // path; for an 8-character path, lengths 5, 6, 7 and 8. Each prefix is written at once to
        // the settings file and the global, and only the full path lists the one file.
        for (std::size_t typed = folder.size() - 3; typed <= folder.size(); ++typed) {
            ui::testing::Type(PageControl(IDC_FOLDER_PATH), folder.substr(0, typed));
            EXPECT_EQ(folder.substr(0, typed), Setting());
            EXPECT_EQ(folder.substr(0, typed), g_ConnectionSettings.firmwareFolder);
            WaitForScan();
            EXPECT_EQ(typed == folder.size() ? 1 : 0, List().GetItemCount()) << typed;
        }
        EXPECT_FALSE(NextEnabled());
        ClickCancel();
    });
}

TEST_F(SelectFilePageTest, ARestartInTheMiddleOfAScanDropsTheOldRows) {
    // Thirty files keep the scan running past its first row; ScanRuns is asserted before the
    // folder changes.
    for (int i = 0; i < 30; ++i) {
        WriteFirmware(firmware, "old_" + std::to_string(100 + i) + ".vorn.fw.xml",
                      FirmwareFor(kReaderType, 2, 16 * 1024));
    }
    TempFolder other;
    WriteFirmware(other, "new.vorn.fw.xml", FirmwareFor(kReaderType, 1));
    RememberFolder(firmware.Path());
    RunWizard([&] {
        GoTo(WizardStep::SelectFile);
        ASSERT_TRUE(PumpUntil([&] { return List().GetItemCount() > 0; }));
        // Meanwhile the worker reads the next file and waits in its hand-over, which the UI
        // thread has not taken yet: that row is on its way when the folder changes.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ASSERT_TRUE(Page().ScanRuns());
        // Typing another folder restarts the scan. The row the old worker is still handing over
        // must not reach the new list.
        ui::testing::Type(PageControl(IDC_FOLDER_PATH), other.Path());
        WaitForScan();
        EXPECT_EQ(std::vector<std::string>{"new.vorn.fw.xml"}, ListedFiles());
        ClickCancel();
    });
}

TEST_F(SelectFilePageTest, AFolderAndAFileNamedInLatin1AreShownKeptAndOpened) {
    // "Firmware_\u00E4" and "Ger\u00E4t.vorn.fw.xml" named in Latin-1: no UTF-8.
    const std::string folder = logFolder.File("Firmware_\xE4");
    const std::string name = "Ger\xE4t.vorn.fw.xml";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    {
        std::ofstream file(folder + "/" + name, std::ios::binary);
        file << fwtest::GenerateFirmwareFile(FirmwareFor(kReaderType, 2));
    }
    RememberFolder(folder);
    RunWizard([&] {
        GoToSelectFile();
        // The page keeps the raw bytes for its own use. Only the text it shows is converted.
        EXPECT_EQ(folder, Page().folderPath);
        auto* field = dynamic_cast<wxTextCtrl*>(PageControl(IDC_FOLDER_PATH).GetWxWindow());
        ASSERT_NE(nullptr, field);
        // The field shows the path as UTF-8, with the invalid byte replaced by the replacement
        // character.
        EXPECT_EQ(wxString::FromUTF8(logFolder.Path() + "/Firmware_\xEF\xBF\xBD"),
                  field->GetValue());
        ASSERT_EQ(std::vector<std::string>{name}, ListedFiles());
        auto* list = dynamic_cast<wxListCtrl*>(List().GetWxWindow());
        ASSERT_NE(nullptr, list);
        EXPECT_EQ(wxString::FromUTF8("Ger\xEF\xBF\xBDt.vorn.fw.xml"), list->GetItemText(0, 0));

        ui::testing::ClickItem(List(), 0);
        // The choice, the engine's path and the setting all keep the raw bytes, so the file still
        // opens and the folder is remembered as it is on disk.
        EXPECT_EQ(name, frame->chosenFile);
        Click(IDC_NEXT);
        ASSERT_EQ(WizardStep::Summary, frame->step);
        EXPECT_EQ(folder + "/" + name, engine->firmwarePath);
        EXPECT_TRUE(NextEnabled());  // its header was read
        ClickCancel();
    });
    EXPECT_EQ(folder, Setting());
}

TEST_F(SelectFilePageTest, SelectingARowRecordsTheChoiceAndDeselectingKeepsTheFileName) {
    MakeMixedFolder();
    RunWizard([&] {
        GoToSelectFile();
        ui::testing::ClickItem(List(), 1);
        EXPECT_TRUE(NextEnabled());
        EXPECT_EQ(1, frame->chosenRow);
        EXPECT_EQ("B_valid_v2.vorn.fw.xml", frame->chosenFile);
        EXPECT_EQ(firmware.Path(), frame->chosenFolder);

        // Clearing the selected state directly deselects the row: the row index goes to -1 and
        // Next is disabled, but the file name stays recorded.
        List().SetItemState(1, 0, LVIS_SELECTED);
        EXPECT_FALSE(NextEnabled());
        EXPECT_EQ(-1, frame->chosenRow);
        EXPECT_EQ("B_valid_v2.vorn.fw.xml", frame->chosenFile);
        ClickCancel();
    });
}

// What happens between choosing a file and coming back to the Select File page, and whether
// the choice is then selected again.
struct ComebackCase {
    // Used as the test name suffix, with spaces turned into underscores.
    const char* what;
    // Runs on the Detect page, between leaving Select File and coming back to it.
    std::function<void(FileChoiceTest&)> meanwhile;
    // Whether row 1 must be selected again when the page is shown anew.
    bool choiceKept;
};

class ComebackTest : public SelectFilePageTest,
                     public ::testing::WithParamInterface<ComebackCase> {};

TEST_P(ComebackTest, TheChoiceIsSelectedAgainOnlyForTheSameFileAndReader) {
    MakeMixedFolder();
    RunWizard([&] {
        GoToSelectFile();
        // Row 1 is B_valid_v2. Going to Summary and back twice ends on Detect, so the next visit
        // to Select File scans the folder anew.
        ui::testing::ClickItem(List(), 1);
        Click(IDC_NEXT);
        ASSERT_EQ(WizardStep::Summary, frame->step);
        Click(IDC_BACK);  // back to Select File
        Click(IDC_BACK);  // and to Detect
        GetParam().meanwhile(*this);
        GoToSelectFile();
        if (GetParam().choiceKept) {
            EXPECT_EQ(1, SelectedRow());
            EXPECT_EQ(1, frame->chosenRow);
            EXPECT_TRUE(NextEnabled());
        } else {
            EXPECT_EQ(-1, SelectedRow());
            EXPECT_EQ(-1, frame->chosenRow);
            EXPECT_FALSE(NextEnabled());
        }
        ClickCancel();
    });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ComebackTest,
    ::testing::Values(
        ComebackCase{"nothing", [](FileChoiceTest&) {}, true},
        ComebackCase{"the same reader detected again",
                     [](FileChoiceTest& test) {
                         // The same type and the same list as the first detection.
                         test.DetectReader(FileChoiceTest::kReaderType, {1, 2, 3});
                     },
                     true},
        ComebackCase{"another reader of the same type",
                     [](FileChoiceTest& test) {
                         // The same type and list, but the extra last argument makes the test
                         // expect another reader, so the choice must not carry over.
                         test.DetectReader(FileChoiceTest::kReaderType, {1, 2, 3}, 0x0A0B0C0D);
                     },
                     false},
        ComebackCase{"the chosen file removed",
                     [](FileChoiceTest& test) {
                         // After this, row 1 holds z_valid.vorn.fw.xml. Expecting no selection
                         // shows that the choice is matched by file name, not by row.
                         std::filesystem::remove(test.firmware.File("B_valid_v2.vorn.fw.xml"));
                         FileChoiceTest::WriteFirmware(
                             test.firmware, "z_valid.vorn.fw.xml",
                             FileChoiceTest::FirmwareFor(FileChoiceTest::kReaderType, 1));
                     },
                     false},
        ComebackCase{"another folder remembered",
                     [](FileChoiceTest& test) { test.RememberCopyOfFirmwareFolder(); }, false}),
    [](const ::testing::TestParamInfo<ComebackCase>& info) {
        // For example, "the chosen file removed" becomes "the_chosen_file_removed".
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(SelectFilePageTest, TheFolderBrowserStartsAtTheFolderAndOnlyAChoiceChangesIt) {
    MakeMixedFolder();
    TempFolder other;
    WriteFirmware(other, "other.vorn.fw.xml", FirmwareFor(kReaderType, 1));
    ui::testing::FolderBrowserScript browser;
    // The first browser call is answered as cancelled, the second with the other folder.
    browser.Answer(std::nullopt).Answer(other.Path());
    RunWizard([&] {
        GoToSelectFile();
        ui::testing::ClickItem(List(), 0);

        // A cancelled browser leaves the folder, the row chosen above and both rows as they were.
        ui::testing::Click(PageControl(IDC_SELECT_PATH));
        WaitForScan();
        EXPECT_EQ(firmware.Path(), PageControl(IDC_FOLDER_PATH).GetWindowText());
        EXPECT_EQ(0, frame->chosenRow);
        EXPECT_EQ(2, List().GetItemCount());

        // Choosing another folder writes the setting, lists the new folder and clears the row
        // choice, which disables Next.
        ui::testing::Click(PageControl(IDC_SELECT_PATH));
        WaitForScan();
        EXPECT_EQ(other.Path(), PageControl(IDC_FOLDER_PATH).GetWindowText());
        EXPECT_EQ(other.Path(), Setting());
        EXPECT_EQ(std::vector<std::string>{"other.vorn.fw.xml"}, ListedFiles());
        EXPECT_EQ(-1, frame->chosenRow);
        EXPECT_FALSE(NextEnabled());
        ClickCancel();
    });
    const std::vector<ui::testing::FolderBrowserCall> calls = browser.Calls();
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ("Please select a path", calls[0].prompt);
    // The first call starts at the folder shown in the field.
    EXPECT_EQ(firmware.Path(), calls[0].initialFolder);
}

TEST_F(SelectFilePageTest, ARightClickVerifiesTheFileOnlyWithTheShowAllBox) {
    MakeMixedFolder();
    UseFrameWithRepeatOption();
    ui::testing::MessageBoxScript boxes;
    RunWizard([&] {
        GoToSelectFile();
        // With the box clear, a right-click neither selects the row nor shows a message.
        ui::testing::RightClickItem(List(), 0);  // the box is clear: nothing
        TickShowAll();
        ui::testing::RightClickItem(List(), 0);  // a fitting file: no message
        EXPECT_EQ("a_valid_v1.vorn.fw.xml", frame->chosenFile);
        // A file of another reader type still becomes the choice and enables Next, after one
        // message box.
        ui::testing::RightClickItem(List(), 3);  // the file of another reader type
        EXPECT_EQ("d_other_reader.vorn.fw.xml", frame->chosenFile);
        EXPECT_EQ(3, frame->chosenRow);
        EXPECT_TRUE(NextEnabled());
        ClickCancel();
    });
    const std::vector<ui::testing::MessageBoxCall> calls = boxes.Calls();
    // Of the three right-clicks, only the one on the other reader's file shows a box: OK only,
    // with the engine's last error text.
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(engine->lastErrorText, calls[0].text);
    EXPECT_NE(std::string::npos, calls[0].text.find("not specified for the detected Reader"))
        << calls[0].text;
    EXPECT_EQ(static_cast<UINT>(MB_OK), calls[0].type);
}

TEST_F(SelectFilePageTest, LeavingThePageStopsTheScanAndItsEndLeavesNextAlone) {
    for (int i = 0; i < 30; ++i) {
        WriteFirmware(firmware, "file_" + std::to_string(100 + i) + ".vorn.fw.xml",
                      FirmwareFor(kReaderType, 2, 16 * 1024));
    }
    RememberFolder(firmware.Path());
    RunWizard([&] {
        GoTo(WizardStep::SelectFile);
        ASSERT_TRUE(PumpUntil([&] { return List().GetItemCount() > 0; }));
        ASSERT_TRUE(Page().ScanRuns());
        Click(IDC_BACK);
        ASSERT_EQ(WizardStep::Detect, frame->step);
        // The Detect page would enable Next here. The later end of the old scan must leave it
        // enabled.
        frame->EnableNextButton(TRUE);  // as the Detect page does with one reader listed
        WaitForScan();
        EXPECT_TRUE(NextEnabled());
        // Fewer than thirty rows shows that the scan stopped early instead of running to the end.
        EXPECT_LT(List().GetItemCount(), 30);
        // A start request that comes late starts nothing on another page.
        Page().SendMessage(WM_FWUPD_PAGE_START);
        EXPECT_FALSE(Page().ScanRuns());
        ClickCancel();
    });
}

}  // namespace
