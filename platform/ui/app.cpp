#include "platform/ui/app.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/ui/toolkit_faults.h"
#include "platform/ui/ui_thread.h"

namespace {

CWinApp* g_application = nullptr;

std::string ProgramTitle() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("application") : program.stem().string();
}

// Whether the toolkit tries its X11 display backend: GDK_BACKEND, where it is set, is a list of
// backend names separated by commas that the toolkit tries in order, "*" standing for every
// backend, and the toolkit takes only the names written exactly so.
bool BackendListHoldsX11(std::string_view backends) {
    for (std::size_t start = 0;;) {
        const std::size_t comma = backends.find(',', start);
        const std::string_view name = backends.substr(start, comma - start);
        if (name == "x11" || name == "*") {
            return true;
        }
        if (comma == std::string_view::npos) {
            return false;
        }
        start = comma + 1;
    }
}

// Why no window could be opened. Where the toolkit tried the X display (GDK_BACKEND not set, or
// a list that names x11 or "*"), that display is the cause, and the line names it: a backend
// tried before it can only have failed for want of a display of its own. Only a backend list
// that leaves X out (an empty one too) fails whatever the display, and the display may well be
// fine: the line then names the backends. The toolkit hands its own reason to its log, which
// would show it in a window, so that it never reaches the user.
std::string NoWindowReason() {
    const char* backends = std::getenv("GDK_BACKEND");
    if (backends != nullptr && *backends == '\0') {
        return "cannot open a window: no display backend is set (GDK_BACKEND is empty)";
    }
    if (backends != nullptr && !BackendListHoldsX11(backends)) {
        return std::string("cannot open a window with the display backend \"") + backends +
               "\" that GDK_BACKEND names: it is not there, or it finds no display it may use";
    }
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        return std::string("cannot open a window: no display is set (DISPLAY is ") +
               (display == nullptr ? "not set)" : "empty)");
    }
    return std::string("cannot open a window on the display \"") + display +
           "\": it is not there, or this user may not use it";
}

// The wx application behind the framework: it drives the idle processing of CWinApp.
class FrameworkApp : public wxApp {
public:
    bool OnInit() override {
        Bind(wxEVT_IDLE, &FrameworkApp::OnIdleEvent, this);
        return true;
    }

private:
    void OnIdleEvent(wxIdleEvent& event) {
        event.Skip();
        if (g_application == nullptr) {
            return;
        }
        if (g_application->OnIdle(idleCount_) != FALSE) {
            ++idleCount_;
            event.RequestMore();
        } else {
            idleCount_ = 0;
        }
    }

    LONG idleCount_ = 0;
};

}  // namespace

CWinApp::CWinApp(const char* appName) : appName_(appName != nullptr ? appName : "") {
    g_application = this;
}

CWinApp::~CWinApp() {
    if (g_application == this) {
        g_application = nullptr;
    }
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::ExitInstance() {
    return 0;
}

BOOL CWinApp::OnIdle(LONG) {
    return FALSE;
}

BOOL CWinApp::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const bool queued = ui::Post([this, message, wParam, lParam] {
        LRESULT result = 0;
        GetMessageMap()->Dispatch(*this, ui::Message{message, wParam, lParam}, result);
    });
    return queued ? TRUE : FALSE;
}

CWinApp* AfxGetApp() {
    return g_application;
}

std::string AfxGetAppName() {
    if (g_application != nullptr && !g_application->AppName().empty()) {
        return g_application->AppName();
    }
    static const std::string title = ProgramTitle();
    return title;
}

int AfxWinMain(int argc, char** argv) {
    if (!ui::StartFramework(argc, argv)) {
        std::fprintf(stderr, "%s: %s\n", AfxGetAppName().c_str(), NoWindowReason().c_str());
        return 1;
    }
    int exitCode = 0;
    if (CWinApp* application = AfxGetApp()) {
        // There is no main window, so no run loop follows the initialisation.
        application->InitInstance();
        exitCode = application->ExitInstance();
    }
    ui::StopFramework();
    return exitCode;
}

BOOL AfxInitRichEdit2() {
    return TRUE;
}

BOOL AfxSocketInit() {
    return TRUE;
}

BOOL InitCommonControlsEx(DWORD) {
    return TRUE;
}

CWaitCursor::CWaitCursor() {
    ui::OnUiThread([] { wxBeginBusyCursor(); });
}

CWaitCursor::~CWaitCursor() {
    ui::OnUiThread([] { wxEndBusyCursor(); });
}

namespace ui {

bool StartFramework(int argc, char** argv) {
    // An X input method (XIM) hands its text over in the encoding of the program's locale, and
    // wx keeps the program in the C locale, in which every character beyond ASCII that the input
    // method composes is lost. The characters follow the user's locale, as in the desktop's own
    // programs; numbers, times and sorting keep the C library's defaults.
    std::setlocale(LC_CTYPE, "");
    wxApp::SetInstance(new FrameworkApp);
    int wxArgc = argc;
    if (!wxEntryStart(wxArgc, argv)) {
        return false;
    }
    detail::KeepReportingToolkitLog();
    if (!wxTheApp->CallOnInit()) {
        wxEntryCleanup();
        return false;
    }
    wxInitAllImageHandlers();
    detail::StartUiThread([] {
        if (wxTheApp != nullptr) {
            wxTheApp->CallAfter([] { detail::DrainQueue(); });
        }
    });
    return true;
}

void StopFramework() {
    detail::StopUiThread();
    if (wxTheApp != nullptr) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->OnExit();
    }
    wxEntryCleanup();
}

bool IsWaitCursorShown() {
    return OnUiThread([] { return wxIsBusy(); });
}

}  // namespace ui
