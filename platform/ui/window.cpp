/*
 * Implements CWnd's window operations on top of the window table. Each operation looks up the
 * handle's WindowRecord and works on the wx window or peer stored there, inside ui::OnUiThread so
 * that the wx calls happen on the UI thread. AttachHandle and DetachHandle keep a record's
 * receiver object and that object's handle_ in step. Messages, timer expiries included, reach the
 * receiver through Deliver, which runs its WindowProc and message map. g_lastActivated is shared
 * by ShowWindow, SetActiveWindow and GetActiveWindow.
 */
#include "platform/ui/window.h"

#include <wx/app.h>
#include <wx/nonownedwnd.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include "platform/ui/message_box.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/ui_thread.h"
#include "platform/ui/window_destroy.h"
#include "platform/ui/window_peer.h"
#include "platform/ui/window_table.h"

using ui::detail::FindWindow;
using ui::detail::WindowRecord;

namespace {

// Remembers the window last made active, for displays where the toolkit cannot tell
// (no window manager).
HWND g_lastActivated = nullptr;

// A timer that sends WM_TIMER to its window; it knows the window only by handle.
class WindowTimer : public wxTimer {
public:
    // Holds the handle rather than a CWnd pointer. Each expiry looks the window up again through
    // Deliver, so an expiry after the window has left the table delivers nothing.
    WindowTimer(HWND window, UINT_PTR id) : window_(window), id_(id) {}
    void Notify() override {
        // When a test hold is active and takes this expiry for this window and ID, no WM_TIMER is
        // sent.
        if (ui::testing::TimerHold* hold = ui::testing::detail::ActiveTimerHold();
            hold != nullptr && hold->Take(window_, id_)) {
            return;
        }
        ui::detail::Deliver(window_, ui::Message{WM_TIMER, static_cast<WPARAM>(id_), 0});
    }

private:
    HWND window_;
    UINT_PTR id_;
};

// Width and height become exclusive right and bottom edges: x 10, width 5 gives left 10, right 15.
CRect ToCRect(const wxRect& rect) {
    return CRect{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
}

}  // namespace

CWnd::CWnd() = default;

// Unbinds on the UI thread, because the table belongs to it, so the record never keeps pointing at
// a freed object. For a bound member, the framework's wrapper takes the messages again.
CWnd::~CWnd() {
    if (GetSafeHwnd() != nullptr) {
        ui::OnUiThread([this] { DetachHandle(); });
    }
}

// Null for a null or unregistered handle; otherwise the current receiver, which may be a
// subclassing member rather than the framework's wrapper.
CWnd* CWnd::FromHandle(HWND handle) {
    return ui::OnUiThread([handle]() -> CWnd* {
        WindowRecord* record = FindWindow(handle);
        return record != nullptr ? record->object : nullptr;
    });
}

// Runs on the UI thread without its own hand-off: SubclassDlgItem calls it inside OnUiThread. An
// unknown handle leaves this object unbound. The previous receiver's handle is cleared so that
// only one object reports the handle; DetachHandle gives it back.
void CWnd::AttachHandle(HWND handle) {
    WindowRecord* record = FindWindow(handle);
    if (record == nullptr) {
        return;
    }
    if (record->object != nullptr && record->object != this) {
        record->object->handle_.store(nullptr);
    }
    record->object = this;
    handle_.store(handle);
}

// The exchange clears this object's handle even when the record no longer names it as receiver.
void CWnd::DetachHandle() {
    const HWND handle = handle_.exchange(nullptr);
    WindowRecord* record = FindWindow(handle);
    if (record == nullptr || record->object != this) {
        return;
    }
    // A bound member goes away before its control: the framework's own wrapper takes the
    // control's messages again.
    record->object = record->ownWrapper.get() != this ? record->ownWrapper.get() : nullptr;
    // Undoes the clearing done in AttachHandle, so the wrapper reports the handle again.
    if (record->object != nullptr) {
        record->object->handle_.store(handle);
    }
}

// No UI-thread hand-off here; the callers in this file use it inside OnUiThread.
wxWindow* CWnd::GetWxWindow() const {
    WindowRecord* record = FindWindow(GetSafeHwnd());
    return record != nullptr ? record->window : nullptr;
}

// Answers the previous state: a disabled window enabled again answers TRUE. IsThisEnabled reads
// the window's own flag, ignoring a disabled parent.
BOOL CWnd::EnableWindow(BOOL enable) {
    return ui::OnUiThread([this, enable]() -> BOOL {
        wxWindow* window = GetWxWindow();
        if (window == nullptr) {
            return FALSE;
        }
        const bool wasDisabled = !window->IsThisEnabled();
        window->Enable(enable != FALSE);
        return wasDisabled ? TRUE : FALSE;
    });
}

BOOL CWnd::IsWindowEnabled() const {
    return ui::OnUiThread([this]() -> BOOL {
        wxWindow* window = GetWxWindow();
        return window != nullptr && window->IsThisEnabled() ? TRUE : FALSE;
    });
}

// Any command but SW_HIDE simply shows the window. A shown top-level window is remembered as last
// activated for GetActiveWindow.
BOOL CWnd::ShowWindow(int command) {
    return ui::OnUiThread([this, command]() -> BOOL {
        wxWindow* window = GetWxWindow();
        if (window == nullptr) {
            return FALSE;
        }
        const bool wasVisible = window->IsShown();
        window->Show(command != SW_HIDE);
        if (command != SW_HIDE && window->IsTopLevel()) {
            g_lastActivated = GetSafeHwnd();
        }
        return wasVisible ? TRUE : FALSE;
    });
}

BOOL CWnd::IsWindowVisible() const {
    return ui::OnUiThread([this]() -> BOOL {
        wxWindow* window = GetWxWindow();
        return window != nullptr && window->IsShown() ? TRUE : FALSE;
    });
}

// Capturing text by reference relies on the caller waiting for the UI thread. A window without a
// peer ignores the text.
void CWnd::SetWindowText(const std::string& text) {
    ui::OnUiThread([this, &text] {
        WindowRecord* record = FindWindow(GetSafeHwnd());
        if (record != nullptr && record->peer != nullptr) {
            record->peer->SetText(text);
        }
    });
}

std::string CWnd::GetWindowText() const {
    return ui::OnUiThread([this]() -> std::string {
        WindowRecord* record = FindWindow(GetSafeHwnd());
        return record != nullptr && record->peer != nullptr ? record->peer->GetText()
                                                            : std::string();
    });
}

// Counts the chars of the returned std::string, so this is a byte count, not a character count.
int CWnd::GetWindowTextLength() const {
    return static_cast<int>(GetWindowText().size());
}

// Searches only direct children, in creation order, so the first child with a duplicate ID wins.
// The answer is the child's current receiver.
CWnd* CWnd::GetDlgItem(int id) const {
    return ui::OnUiThread([this, id]() -> CWnd* {
        WindowRecord* record = FindWindow(GetSafeHwnd());
        if (record == nullptr) {
            return nullptr;
        }
        for (HWND child : record->children) {
            WindowRecord* childRecord = FindWindow(child);
            if (childRecord != nullptr && childRecord->id == id) {
                return childRecord->object;
            }
        }
        return nullptr;
    });
}

int CWnd::GetDlgCtrlID() const {
    return ui::OnUiThread([this]() -> int {
        WindowRecord* record = FindWindow(GetSafeHwnd());
        return record != nullptr ? record->id : 0;
    });
}

CWnd* CWnd::GetParent() const {
    return ui::OnUiThread([this]() -> CWnd* {
        WindowRecord* record = FindWindow(GetSafeHwnd());
        WindowRecord* parent = record != nullptr ? FindWindow(record->parent) : nullptr;
        return parent != nullptr ? parent->object : nullptr;
    });
}

// The repaint flag is ignored.
void CWnd::MoveWindow(int x, int y, int width, int height, BOOL) {
    SetWindowPos(nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// insertAfter is ignored, and of the flags only SWP_NOMOVE and SWP_NOSIZE are read.
// wxSIZE_ALLOW_MINUS_ONE makes -1 a literal value instead of "keep current". With SWP_NOMOVE and
// cx 200, cy 100 the window keeps x and y and becomes 200x100.
BOOL CWnd::SetWindowPos(const CWnd*, int x, int y, int cx, int cy, UINT flags) {
    return ui::OnUiThread([&]() -> BOOL {
        wxWindow* window = GetWxWindow();
        if (window == nullptr) {
            return FALSE;
        }
        const wxRect current = window->GetRect();
        const int newX = (flags & SWP_NOMOVE) != 0 ? current.x : x;
        const int newY = (flags & SWP_NOMOVE) != 0 ? current.y : y;
        const int newWidth = (flags & SWP_NOSIZE) != 0 ? current.width : cx;
        const int newHeight = (flags & SWP_NOSIZE) != 0 ? current.height : cy;
        window->SetSize(newX, newY, newWidth, newHeight, wxSIZE_ALLOW_MINUS_ONE);
        return TRUE;
    });
}

void CWnd::GetWindowRect(CRect* rect) const {
    *rect = ui::OnUiThread([this]() -> CRect {
        wxWindow* window = GetWxWindow();
        if (window == nullptr) {
            return CRect{};
        }
        // Top-level or parentless windows take the toolkit's screen rectangle directly.
        if (window->IsTopLevel() || window->GetParent() == nullptr) {
            return ToCRect(window->GetScreenRect());
        }
        // From the position in the parent, so that the window's own border is counted in.
        const wxPoint origin = window->GetParent()->ClientToScreen(window->GetPosition());
        return ToCRect(wxRect(origin, window->GetSize()));
    });
}

// The client rectangle always starts at 0,0.
void CWnd::GetClientRect(CRect* rect) const {
    *rect = ui::OnUiThread([this]() -> CRect {
        wxWindow* window = GetWxWindow();
        if (window == nullptr) {
            return CRect{};
        }
        const wxSize size = window->GetClientSize();
        return CRect{0, 0, size.x, size.y};
    });
}

// Only the top-left corner is converted and the size is kept. A rect 100,100,150,120 in a window
// whose client origin is at screen 80,90 becomes 20,10,70,30. Without a window the rect is
// unchanged.
void CWnd::ScreenToClient(CRect* rect) const {
    *rect = ui::OnUiThread([this, rect]() -> CRect {
        wxWindow* window = GetWxWindow();
        if (window == nullptr) {
            return *rect;
        }
        const wxPoint topLeft = window->ScreenToClient(wxPoint(rect->left, rect->top));
        return CRect{topLeft.x, topLeft.y, topLeft.x + rect->Width(), topLeft.y + rect->Height()};
    });
}

CWnd* CWnd::SetFocus() {
    return ui::OnUiThread([this]() -> CWnd* {
        // Read before moving focus, so the caller gets the window that had focus.
        CWnd* previous = GetFocus();
        if (wxWindow* window = GetWxWindow()) {
            window->SetFocus();
        }
        return previous;
    });
}

CWnd* CWnd::GetFocus() {
    return ui::OnUiThread([]() -> CWnd* {
        // Climbs from the focused wx window to the nearest ancestor in the table, so focus in an
        // unregistered wx child answers its registered ancestor's object.
        for (wxWindow* window = wxWindow::FindFocus(); window != nullptr;
             window = window->GetParent()) {
            if (WindowRecord* record = FindWindow(ui::detail::HandleOfWxWindow(window))) {
                return record->object;
            }
        }
        return nullptr;
    });
}

CWnd* CWnd::SetActiveWindow() {
    return ui::OnUiThread([this]() -> CWnd* {
        CWnd* previous = GetActiveWindow();
        if (wxWindow* window = GetWxWindow()) {
            if (window->IsTopLevel()) {
                window->Raise();
            } else {
                window->SetFocus();
            }
            // Remembered even when the toolkit cannot report activation.
            g_lastActivated = GetSafeHwnd();
        }
        return previous;
    });
}

CWnd* CWnd::GetActiveWindow() {
    return ui::OnUiThread([]() -> CWnd* {
        // First a registered top-level window that the toolkit reports active, then the remembered
        // one. Because handles are never reused, a destroyed remembered window answers null.
        for (wxWindow* window : wxTopLevelWindows) {
            auto* topLevel = dynamic_cast<wxTopLevelWindow*>(window);
            if (topLevel != nullptr && topLevel->IsActive()) {
                if (WindowRecord* record = FindWindow(ui::detail::HandleOfWxWindow(window))) {
                    return record->object;
                }
            }
        }
        WindowRecord* record = FindWindow(g_lastActivated);
        return record != nullptr ? record->object : nullptr;
    });
}

void CWnd::UpdateWindow() {
    ui::OnUiThread([this] {
        if (wxWindow* window = GetWxWindow()) {
            window->Update();
        }
    });
}

void CWnd::Invalidate() {
    ui::OnUiThread([this] {
        if (wxWindow* window = GetWxWindow()) {
            window->Refresh();
        }
    });
}

// A null handle makes the free form answer 0.
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessage(GetSafeHwnd(), message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::PostMessage(GetSafeHwnd(), message, wParam, lParam);
}

// A second call with the same ID reuses the timer and restarts it with the new interval. An elapse
// of 0 becomes 1 ms.
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs) {
    return ui::OnUiThread([this, id, elapseMs]() -> UINT_PTR {
        WindowRecord* record = FindWindow(GetSafeHwnd());
        if (record == nullptr) {
            return 0;
        }
        auto& timer = record->timers[id];
        if (!timer) {
            timer = std::make_unique<WindowTimer>(record->handle, id);
        }
        timer->Start(static_cast<int>(elapseMs > 0 ? elapseMs : 1), wxTIMER_CONTINUOUS);
        return id;
    });
}

// Answers FALSE for an unknown or already stopped timer, so a second kill of the same ID answers
// FALSE.
BOOL CWnd::KillTimer(UINT_PTR id) {
    return ui::OnUiThread([this, id]() -> BOOL {
        WindowRecord* record = FindWindow(GetSafeHwnd());
        if (record == nullptr) {
            return FALSE;
        }
        const auto found = record->timers.find(id);
        if (found == record->timers.end() || !found->second->IsRunning()) {
            return FALSE;
        }
        // Only stopped: a handler commonly kills its timer from inside the timer's own
        // notification, so the timer object must outlive that call. It is freed with the
        // window.
        found->second->Stop();
        return TRUE;
    });
}

int CWnd::MessageBox(const std::string& text, const char* caption, UINT type) {
    return ::MessageBox(GetSafeHwnd(), text, caption, type);
}

// Answers TRUE for any bound object, even when destruction of that handle is already running and
// DestroyWindowTree returns at once.
BOOL CWnd::DestroyWindow() {
    const HWND handle = GetSafeHwnd();
    if (handle == nullptr) {
        return FALSE;
    }
    ui::OnUiThread([handle] { ui::detail::DestroyWindowTree(handle); });
    return TRUE;
}

// From here on, the control's messages go to this object and the framework's wrapper reports no
// handle until this object detaches.
BOOL CWnd::SubclassDlgItem(int id, CWnd* parent) {
    return ui::OnUiThread([this, id, parent]() -> BOOL {
        CWnd* control = parent != nullptr ? parent->GetDlgItem(id) : nullptr;
        if (control == nullptr) {
            return FALSE;
        }
        AttachHandle(control->GetSafeHwnd());
        return TRUE;
    });
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // result stays 0 when no map entry handles the message.
    GetMessageMap()->Dispatch(*this, ui::Message{message, wParam, lParam}, result);
    return result;
}

// Blocks until the UI thread's handler returns. An unregistered handle or one without a receiver
// answers 0 through Deliver.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window == nullptr) {
        return 0;
    }
    LRESULT result = 0;
    ui::OnUiThread([&] {
        result = ui::detail::Deliver(window, ui::Message{message, wParam, lParam});
    });
    return result;
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The window may still die before the queued call runs; Deliver then finds no record and the
    // message is dropped.
    if (!ui::detail::IsLiveWindow(window)) {
        return FALSE;
    }
    const bool queued = ui::Post([window, message, wParam, lParam] {
        ui::detail::Deliver(window, ui::Message{message, wParam, lParam});
    });
    return queued ? TRUE : FALSE;
}

BOOL IsWindow(HWND window) {
    return ui::detail::IsLiveWindow(window) ? TRUE : FALSE;
}
