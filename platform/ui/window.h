// CWnd: a window of the framework as the wizard's code sees it. It wraps a window handle
// and offers the window operations (enable, show, text, position and size, child by ID,
// focus and activation, timers, sending and posting messages, message boxes). Messages that
// reach the window run through the class's message map on the UI thread.
//
// Threads: SendMessage and PostMessage may be called from any thread; a send from another
// thread blocks until the UI thread's handler has returned, a post only queues. The plain
// window operations, creation and destruction may also be called from another thread: they
// are handed to the UI thread and the caller waits for them, so no UI code ever runs on a
// worker. GetSafeHwnd() is safe from any thread.
#pragma once

#include <atomic>
#include <string>

#include "platform/ui/message_map.h"
#include "platform/ui/win_types.h"

class wxWindow;

class CWnd : public CCmdTarget {
public:
    CWnd();
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // The window's handle; null while the object has no window.
    HWND GetSafeHwnd() const { return handle_.load(); }
    // The object that receives the messages of a live window, or null.
    static CWnd* FromHandle(HWND handle);

    BOOL EnableWindow(BOOL enable = TRUE);  // answers TRUE when it was disabled before
    BOOL IsWindowEnabled() const;
    BOOL ShowWindow(int command);  // answers TRUE when it was visible before
    BOOL IsWindowVisible() const;
    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;
    int GetWindowTextLength() const;

    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const;
    CWnd* GetParent() const;

    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    // Position relative to the parent's client area; the z-order is never changed.
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void GetWindowRect(CRect* rect) const;  // in screen coordinates
    void GetClientRect(CRect* rect) const;
    void ScreenToClient(CRect* rect) const;

    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetActiveWindow();
    static CWnd* GetActiveWindow();
    void UpdateWindow();  // paints what is pending now
    void Invalidate();

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    // Starts (or restarts) a repeating timer; each expiry sends WM_TIMER with the ID.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs);
    BOOL KillTimer(UINT_PTR id);

    // A message box owned by this window; the caption defaults to the application title.
    int MessageBox(const std::string& text, const char* caption = nullptr, UINT type = MB_OK);

    virtual BOOL DestroyWindow();

    // Makes this object the receiver of the messages of the dialog control with that ID.
    BOOL SubclassDlgItem(int id, CWnd* parent);

    // Runs a message through the message map; messages no entry takes answer 0.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // The wx window that draws this window (UI thread only; null without a window).
    wxWindow* GetWxWindow() const;

    // Default handlers that derived handlers pass on to.
    void OnTimer(UINT_PTR) {}
    void OnDestroy() {}

protected:
    friend struct CWndAccess;
    // Binds this object to a live window as its message receiver.
    void AttachHandle(HWND handle);
    void DetachHandle();
    void ForgetHandle() { handle_.store(nullptr); }

private:
    std::atomic<HWND> handle_{nullptr};
};

// Free forms of the operations on a handle.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL PostMessage(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL IsWindow(HWND window);

// Internal: lets the framework's own classes bind objects to handles.
struct CWndAccess {
    static void Attach(CWnd& window, HWND handle) { window.AttachHandle(handle); }
    static void Detach(CWnd& window) { window.DetachHandle(); }
    static void Forget(CWnd& window) { window.ForgetHandle(); }
};
