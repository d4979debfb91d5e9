// Texts that are no UTF-8, such as a file named in another encoding or a reader's own result
// text: every control shows them with each foreign byte replaced by U+FFFD, and the controls
// that hand their text back (fields and lists) hand back the very bytes they were given, also
// after the user edited around them. The folder browser starts at, and answers, a folder
// named in another encoding.
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <chrono>
#include <filesystem>

#include "platform/ui/folder_browser.h"
#include "tests/platform/temp_folder.h"
#include "tests/ui/desktop_input.h"
#include "tests/ui/gui_fixture.h"

namespace {

struct TextCase {
    const char* what;
    std::string bytes;
    std::wstring shown;
};

// Upper case only: the example's name field makes letters upper case.
const TextCase kTexts[] = {
    {"a Latin-1 letter", "FIRMWARE_\xE4", L"FIRMWARE_\uFFFD"},
    {"a Latin-1 letter inside", "M\xDCLLER 2", L"M\uFFFDLLER 2"},
    {"a sequence cut short", "A\xE2\x82Z", L"A\uFFFDZ"},
    {"stray continuation bytes", "\x80\xBF", L"\uFFFD\uFFFD"},
    {"a 4-byte lead without its tail", "\xF0\x90\x80.", L"\uFFFD."},
    {"UTF-8", "FIRMWARE_\xC3\x84", L"FIRMWARE_\u00C4"},
    {"a replacement character itself", "X\xEF\xBF\xBD", L"X\uFFFD"},
};

wxString Shown(const std::wstring& text) {
    return wxString(text.c_str());
}

std::string Utf8Of(const std::wstring& text) {
    return std::string(Shown(text).utf8_str());
}

TEST_F(ExampleDialogTest, FieldsAndListsShowForeignBytesReplacedAndHandBackTheBytes) {
    CEdit& field = Item<CEdit>(example::kNameEdit);
    auto* fieldWindow = dynamic_cast<wxTextCtrl*>(field.GetWxWindow());
    auto* listWindow = dynamic_cast<wxListCtrl*>(dialog->list.GetWxWindow());
    ASSERT_NE(nullptr, fieldWindow);
    ASSERT_NE(nullptr, listWindow);
    int row = 0;
    for (const TextCase& text : kTexts) {
        SCOPED_TRACE(text.what);
        field.SetWindowText(text.bytes);
        EXPECT_EQ(Shown(text.shown), fieldWindow->GetValue());
        EXPECT_EQ(text.bytes, field.GetWindowText());

        ASSERT_EQ(row, dialog->list.InsertItem(row, text.bytes));
        ASSERT_TRUE(dialog->list.SetItemText(row, 1, "2024 " + text.bytes));
        EXPECT_EQ(Shown(text.shown), listWindow->GetItemText(row, 0));
        EXPECT_EQ(text.bytes, dialog->list.GetItemText(row, 0));
        EXPECT_EQ("2024 " + text.bytes, dialog->list.GetItemText(row, 1));
        ++row;
    }
    // Rows keep their bytes as rows come and go before them.
    ASSERT_TRUE(dialog->list.DeleteItem(0));
    EXPECT_EQ(kTexts[1].bytes, dialog->list.GetItemText(0, 0));
    ASSERT_EQ(0, dialog->list.InsertItem(0, "NEW"));
    EXPECT_EQ(kTexts[1].bytes, dialog->list.GetItemText(1, 0));
    ASSERT_TRUE(dialog->list.DeleteAllItems());
    EXPECT_EQ("", dialog->list.GetItemText(0, 0));
}

struct EditCase {
    const char* what;
    std::wstring typed;  // the whole text the user leaves in the field
    std::string bytes;
};

TEST_F(ExampleDialogTest, AnEditKeepsTheBytesOfWhatTheUserLeftUntouched) {
    // The example's name field holds at most 8 characters.
    const std::string start = "D_\xE4/\xF6";  // shown "D_\uFFFD/\uFFFD"
    const EditCase edits[] = {
        {"nothing changed", L"D_\uFFFD/\uFFFD", start},
        {"typed at the end", L"D_\uFFFD/\uFFFD/S", start + "/S"},
        {"typed at the start", L"/D_\uFFFD/\uFFFD", "/" + start},
        {"typed between the two", L"D_\uFFFDX/\uFFFD", "D_\xE4X/\xF6"},
        {"one replaced byte deleted", L"D_/\uFFFD", "D_/\xF6"},
        {"a replacement character typed beside one", L"D_\uFFFD\uFFFD/\uFFFD",
         "D_\xE4\xEF\xBF\xBD/\xF6"},
        {"all replaced", L"NEW", "NEW"},
    };
    CEdit& field = Item<CEdit>(example::kNameEdit);
    for (const EditCase& edit : edits) {
        SCOPED_TRACE(edit.what);
        field.SetWindowText(start);
        ui::testing::Type(field, Utf8Of(edit.typed));
        EXPECT_EQ(edit.bytes, field.GetWindowText());
    }
    // Code that replaces a selection keeps the bytes around it, and its own.
    field.SetWindowText(start);
    field.SetSel(3, 4);  // the "/"
    field.ReplaceSel("\xFC");
    EXPECT_EQ("D_\xE4\xFC\xF6", field.GetWindowText());
}

TEST_F(ExampleDialogTest, ALogViewShowsALineWithAForeignByteWhole) {
    auto& log = Item<CRichEditCtrl>(example::kLog);
    log.ReplaceSel("Reader: Fehler \xE4 Status 0x84\r\nnext line\r\n");
    auto* view = dynamic_cast<wxTextCtrl*>(log.GetWxWindow());
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(wxString(L"Reader: Fehler \uFFFD Status 0x84\nnext line\n"), view->GetValue());
}

// Notes the modal dialog that the toolkit is about to show.
class ModalDialogWatch : public wxModalDialogHook {
public:
    ModalDialogWatch() { Register(); }
    wxDialog* shown = nullptr;

protected:
    int Enter(wxDialog* dialog) override {
        shown = dialog;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override { shown = nullptr; }
};

TEST(FolderBrowser, StartsAtAndAnswersAFolderNamedInLatin1) {
    const TempFolder base;
    const std::string folder = base.File("Firmware_\xE4");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    ASSERT_TRUE(std::filesystem::create_directory(folder + "/sub"));
    // Enter takes the folder that the browser starts at. The browser is looked for until it
    // is on the screen; should Enter not end it, it is cancelled.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool typed = false;
    ModalDialogWatch modal;
    const ui::testing::ModalsShownForReal real;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxDialog* browser = modal.shown;
        if (browser == nullptr || !browser->IsShown()) {
            return;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            browser->EndModal(wxID_CANCEL);
        } else if (!typed) {
            typed = desktop::TypeKeyHere(*browser, {"Return"});
        }
    });
    watch.Start(10);
    ui::FolderBrowserRequest request;
    request.prompt = "Please select a path";
    request.initialFolder = folder + "/sub";
    const std::optional<std::string> chosen = ui::BrowseForFolder(request);
    watch.Stop();
    EXPECT_TRUE(typed);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(folder + "/sub", *chosen);
}

}  // namespace
