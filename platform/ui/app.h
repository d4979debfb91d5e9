// The application object and the framework's start and end. A program derives one class
// from CWinApp, makes one global instance of it and calls AfxWinMain from main(); the
// framework then starts wx on the calling thread (which becomes the UI thread), calls
// InitInstance (where the program does all its work, modal dialogs included), then
// ExitInstance, whose result is the exit code. Thread messages posted to the application
// run through the application's message map on the UI thread. Tests start and stop the
// framework with ui::StartFramework and ui::StopFramework instead.
#pragma once

#include <string>

#include "platform/ui/message_map.h"
#include "platform/ui/win_types.h"

class CWinApp : public CCmdTarget {
public:
    // Without a name the application title is the program's file name without extension.
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // Called while the UI thread is idle with a count that grows from 0 for as long as the
    // handler answers TRUE (more idle work wanted).
    virtual BOOL OnIdle(LONG count);

    // Queues a thread message for the application's message map.
    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);

    const std::string& AppName() const { return appName_; }

private:
    std::string appName_;
};

// The one application object, or null.
CWinApp* AfxGetApp();
// The application title: the caption of every message box.
std::string AfxGetAppName();

// Runs the application object: start, InitInstance, ExitInstance, end. Answers the exit
// code (ExitInstance's result). When no window can be opened (no display is set, the one set
// is not there or refuses this user, or GDK_BACKEND names only display backends other than X
// and none of them can open) it runs nothing, prints one line that says so and names the display
// (or those backends) on standard error, and answers 1.
int AfxWinMain(int argc, char** argv);

// Initialisations that the program asks the framework for; nothing on this side needs
// them, so they only answer success.
BOOL AfxInitRichEdit2();
BOOL AfxSocketInit();
BOOL InitCommonControlsEx(DWORD classMask);

// Shows the wait cursor from construction to destruction (nested uses count).
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

namespace ui {

// Starts wx and the UI thread on the calling thread. Answers false when no display can
// be opened.
bool StartFramework(int argc, char** argv);
// Releases waiting threads, frees what is left and ends wx.
void StopFramework();
// True while a wait cursor is shown.
bool IsWaitCursorShown();

}  // namespace ui
