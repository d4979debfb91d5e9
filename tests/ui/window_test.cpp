// Dialogs from templates and the window operations of CWnd.
#include <thread>

#include "platform/shell.h"
#include "platform/ui/shell_execute.h"
#include "platform/ui/ui_thread.h"
#include "tests/ui/gui_fixture.h"

namespace {

using example::ExampleDialog;
using example::ExamplePage;

// Dialog units become pixels through the base units of the dialog's font; a control may grow
// beyond its planned size for its content, never fall short of it.
TEST_F(ExampleDialogTest, ControlsStandWhereTheTemplatePutsThemInTheFontsDialogUnits) {
    const ui::DialogTemplate dialogTemplate = *ui::FindTemplate(example::kExampleTemplate);
    CRect planned{0, 0, dialogTemplate.cx, dialogTemplate.cy};
    dialog->MapDialogRect(&planned);
    CRect client;
    dialog->GetClientRect(&client);
    EXPECT_GE(client.Width(), planned.Width());
    EXPECT_GE(client.Height(), planned.Height());
    // A larger font gives larger dialog units; the units are never the fixed ones of the
    // original platform's font unless the font measures so.
    CRect fourByEight{0, 0, 4, 8};
    dialog->MapDialogRect(&fourByEight);
    EXPECT_GT(fourByEight.Width(), 2);
    EXPECT_GT(fourByEight.Height(), 8);
    for (const ui::ControlTemplate& control : dialogTemplate.controls) {
        if (control.id == IDC_STATIC) {
            continue;
        }
        CRect expected{control.rect.x, control.rect.y, control.rect.x + control.rect.cx,
                       control.rect.y + control.rect.cy};
        dialog->MapDialogRect(&expected);
        const CRect actual = RectInDialog(*dialog, Item<CWnd>(control.id));
        EXPECT_GE(actual.left, expected.left) << control.id;
        EXPECT_GE(actual.Width(), expected.Width()) << control.id;
        if (control.kind != ui::ControlKind::ComboBox) {  // a closed list keeps its own height
            EXPECT_GE(actual.Height(), expected.Height()) << control.id;
        }
    }
}

TEST_F(ExampleDialogTest, WindowOperations) {
    CWnd& other = Item<CWnd>(example::kOther);
    EXPECT_EQ(example::kOther, other.GetDlgCtrlID());
    EXPECT_EQ(dialog.get(), other.GetParent());
    EXPECT_EQ(&other, CWnd::FromHandle(other.GetSafeHwnd()));
    EXPECT_EQ(nullptr, dialog->GetDlgItem(4711));

    EXPECT_FALSE(other.EnableWindow(FALSE));  // it was enabled
    EXPECT_FALSE(other.IsWindowEnabled());
    EXPECT_TRUE(other.EnableWindow(TRUE));
    EXPECT_TRUE(other.IsWindowVisible());
    EXPECT_TRUE(other.ShowWindow(SW_HIDE));  // it was visible
    EXPECT_FALSE(other.IsWindowVisible());

    other.SetWindowText("&Next >");
    EXPECT_EQ("&Next >", other.GetWindowText());
    EXPECT_EQ("Example", dialog->GetWindowText());
    dialog->SetWindowText("Example  -  Version 8.2.0");
    EXPECT_EQ("Example  -  Version 8.2.0", dialog->GetWindowText());

    const CRect before = RectInDialog(*dialog, other);
    other.SetWindowPos(nullptr, 3, 4, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    const CRect moved = RectInDialog(*dialog, other);
    EXPECT_EQ(3, moved.left);
    EXPECT_EQ(4, moved.top);
    EXPECT_EQ(before.Width(), moved.Width());
    other.SetWindowPos(nullptr, 0, 0, 40, 20, SWP_NOMOVE | SWP_NOZORDER);
    const CRect resized = RectInDialog(*dialog, other);
    EXPECT_EQ(3, resized.left);
    EXPECT_EQ(40, resized.Width());
    EXPECT_EQ(20, resized.Height());
}

TEST_F(ExampleDialogTest, PagesLiveInsideAPageAreaAndDieWithTheirDialog) {
    CWnd& area = Item<CWnd>(example::kPageArea);
    ExamplePage page(&area);
    ASSERT_TRUE(page.Create(example::kPageTemplate, &area));
    EXPECT_FALSE(page.IsWindowVisible());  // a page appears when it is shown
    CRect areaRect;
    area.GetWindowRect(&areaRect);
    page.SetWindowPos(nullptr, -1, -1, areaRect.Width() + 3, areaRect.Height() + 3,
                      SWP_NOZORDER | SWP_NOACTIVATE);
    page.ShowWindow(SW_SHOW);
    page.SetActiveWindow();
    EXPECT_TRUE(page.IsWindowVisible());
    EXPECT_EQ(&area, page.GetParent());
    EXPECT_EQ(&page, area.GetDlgItem(0));

    const HWND pageHandle = page.GetSafeHwnd();
    const HWND editHandle = page.GetDlgItem(example::kPageEdit)->GetSafeHwnd();
    dialog->events.clear();
    dialog->DestroyWindow();
    // WM_DESTROY reaches the dialog first, then the windows inside it.
    EXPECT_EQ((std::vector<std::string>{"destroy"}), dialog->events);
    EXPECT_EQ((std::vector<std::string>{"destroy"}), page.events);
    EXPECT_EQ(nullptr, page.GetSafeHwnd());
    EXPECT_EQ(nullptr, dialog->GetSafeHwnd());
    EXPECT_FALSE(IsWindow(pageHandle));
    EXPECT_FALSE(IsWindow(editHandle));
    EXPECT_EQ(nullptr, CWnd::FromHandle(editHandle));
}

TEST_F(ExampleDialogTest, MessagesToADestroyedWindowGoNowhere) {
    const HWND handle = dialog->GetSafeHwnd();
    EXPECT_EQ(84, dialog->SendMessage(example::kPrivateMessage, 42));
    dialog->DestroyWindow();
    EXPECT_EQ(0, SendMessage(handle, example::kPrivateMessage, 1));
    EXPECT_FALSE(PostMessage(handle, example::kPrivateMessage, 1));
    EXPECT_FALSE(dialog->PostMessage(example::kPrivateMessage, 1));
    EXPECT_EQ((std::vector<std::string>{"private:42", "destroy"}), dialog->events);
}

TEST_F(ExampleDialogTest, TimersRepeatUntilKilledAlsoFromTheirOwnHandler) {
    dialog->killTimerAfter = 3;
    EXPECT_EQ(5u, dialog->SetTimer(5, 10));
    ASSERT_TRUE(ui::testing::PumpUntil([&] { return dialog->events.size() >= 3; }));
    ui::testing::PumpFor(std::chrono::milliseconds(80));
    EXPECT_EQ((std::vector<std::string>{"timer:5", "timer:5", "timer:5"}), dialog->events);
    EXPECT_FALSE(dialog->KillTimer(5));  // already gone
    EXPECT_FALSE(dialog->KillTimer(6));  // never started

    // A running timer of a destroyed window stops with it.
    dialog->killTimerAfter = 0;
    dialog->SetTimer(7, 5);
    dialog->DestroyWindow();
    ui::testing::PumpFor(std::chrono::milliseconds(40));
}

// A held timer that falls due, even again and again, arrives once on Release, also after it was
// killed; from then on timers run again. A second window's timer is held on its own.
TEST_F(ExampleDialogTest, HeldTimersArriveOnceWhenReleasedAlsoWhenKilledMeanwhile) {
    ExampleDialog other;
    ASSERT_TRUE(other.Create(example::kExampleTemplate));
    other.events.clear();
    {
        ui::testing::TimerHold hold;
        dialog->SetTimer(5, 5);
        ASSERT_TRUE(ui::testing::PumpUntil([&] { return hold.Holds(dialog->GetSafeHwnd()); }));
        // Due several times over meanwhile; the other window's timer has not fallen due yet.
        ui::testing::PumpFor(std::chrono::milliseconds(40));
        EXPECT_FALSE(hold.Holds(other.GetSafeHwnd()));
        other.SetTimer(6, 5);
        ASSERT_TRUE(ui::testing::PumpUntil([&] { return hold.Holds(other.GetSafeHwnd()); }));
        EXPECT_TRUE(dialog->KillTimer(5));
        EXPECT_TRUE(dialog->events.empty());
        EXPECT_TRUE(other.events.empty());

        hold.Release();
        EXPECT_EQ((std::vector<std::string>{"timer:5"}), dialog->events);
        EXPECT_EQ((std::vector<std::string>{"timer:6"}), other.events);
        EXPECT_FALSE(hold.Holds(other.GetSafeHwnd()));
        other.killTimerAfter = 2;
        ASSERT_TRUE(ui::testing::PumpUntil([&] { return other.events.size() == 2; }));
    }
    ui::testing::PumpFor(std::chrono::milliseconds(20));
    EXPECT_EQ((std::vector<std::string>{"timer:5"}), dialog->events);
    other.DestroyWindow();
}

TEST(WaitCursor, ShownWhileAnyWaitCursorLives) {
    EXPECT_FALSE(ui::IsWaitCursorShown());
    {
        CWaitCursor outer;
        {
            CWaitCursor inner;
            EXPECT_TRUE(ui::IsWaitCursorShown());
        }
        EXPECT_TRUE(ui::IsWaitCursorShown());
    }
    EXPECT_FALSE(ui::IsWaitCursorShown());
}

TEST(FolderBrowserAndShell, ScriptsAnswerAndRecord) {
    ui::testing::FolderBrowserScript browser;
    browser.Answer("/tmp/firmware").Answer(std::nullopt);
    EXPECT_EQ("/tmp/firmware",
              ui::BrowseForFolder({nullptr, "Please select a path", "/tmp"}).value_or(""));
    EXPECT_FALSE(ui::BrowseForFolder({nullptr, "Please select a path", ""}).has_value());
    ASSERT_EQ(2u, browser.Calls().size());
    EXPECT_EQ("Please select a path", browser.Calls()[0].prompt);
    EXPECT_EQ("/tmp", browser.Calls()[0].initialFolder);

    {
        ui::testing::ShellRecorder shell;
        EXPECT_GT(ShellExecute(nullptr, "open", "FwUpdLogFile_x.txt"), 32);
        ASSERT_EQ(1u, shell.Calls().size());
        EXPECT_EQ("open", shell.Calls()[0].verb);
        EXPECT_EQ("FwUpdLogFile_x.txt", shell.Calls()[0].file);
    }
    // Without a recorder the platform's service opens the file.
    std::vector<std::string> opened;
    const platform::ShellOpenHandler previous = platform::SetShellOpenHandler(
        [&opened](const std::string& file, const platform::ShellOpenDone&) {
            opened.push_back(file);
            return file != "missing.txt";
        });
    EXPECT_GT(ShellExecute(nullptr, "open", "a.txt"), 32);
    EXPECT_EQ(31, ShellExecute(nullptr, "open", "missing.txt"));
    EXPECT_EQ(31, ShellExecute(nullptr, "print", "a.txt"));
    platform::SetShellOpenHandler(previous);
    EXPECT_EQ((std::vector<std::string>{"a.txt", "missing.txt"}), opened);
}

// The opener's verdict comes after ShellExecute has answered: whether it showed the file is
// told on the UI thread, to a window that is still there.
TEST_F(ExampleDialogTest, ShellExecuteTellsTheUiThreadWhetherTheOpenerShowedTheFile) {
    const struct {
        const char* what;
        bool shown;
        bool ownerGone;
        bool told;
    } kCases[] = {
        {"shown", true, false, true},
        {"not shown", false, false, true},
        {"not shown, owner gone meanwhile", false, true, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        ExampleDialog owner;
        ASSERT_TRUE(owner.Create(example::kExampleTemplate));
        platform::ShellOpenDone verdict;
        const platform::ShellOpenHandler previous = platform::SetShellOpenHandler(
            [&verdict](const std::string&, const platform::ShellOpenDone& done) {
                verdict = done;
                return true;
            });
        int told = 0;
        bool toldShown = !c.shown;
        bool toldOnUiThread = false;
        EXPECT_GT(
            ShellExecute(owner.GetSafeHwnd(), "open", "FwUpdLogFile_x.txt", {}, {}, SW_SHOWNORMAL,
                         [&](bool shown) {
                             ++told;
                             toldShown = shown;
                             toldOnUiThread = ui::IsUiThread();
                         }),
            32);
        platform::SetShellOpenHandler(previous);
        ASSERT_TRUE(verdict);
        if (c.ownerGone) {
            owner.DestroyWindow();
        }
        // The opener ends on a thread of its own; what it tells comes before later work.
        std::thread([&verdict, &c] { verdict(c.shown); }).join();
        bool later = false;
        ui::Post([&later] { later = true; });
        ASSERT_TRUE(ui::testing::PumpUntil([&later] { return later; }));
        EXPECT_EQ(c.told ? 1 : 0, told);
        EXPECT_EQ(c.told, toldOnUiThread);
        if (c.told) {
            EXPECT_EQ(c.shown, toldShown);
        }
    }
}

}  // namespace
