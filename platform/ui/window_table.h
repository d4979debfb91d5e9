// The framework's table of live windows: for each window handle the wx window that draws
// it, the peer that knows how to drive that kind of wx window, the object whose message map
// receives its messages, its parent, its control ID, its children in creation order and its
// timers. Internal to the framework. Lookups that only ask whether a handle is alive are
// thread-safe, at any time: the table lives until the process has ended, so a worker that
// nobody waits for may ask while the program exits. Everything else belongs to the UI thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/ui/message_map.h"
#include "platform/ui/win_types.h"

class CWnd;
class wxWindow;
class wxTimer;

namespace ui::detail {

class WindowPeer;

struct WindowRecord {
    HWND handle = nullptr;
    wxWindow* window = nullptr;
    std::unique_ptr<WindowPeer> peer;
    CWnd* object = nullptr;            // receives the window's messages
    std::unique_ptr<CWnd> ownWrapper;  // the wrapper the framework made for a control
    HWND parent = nullptr;
    int id = 0;
    std::uint32_t style = 0;  // template style of a control (ControlStyle bits)
    std::vector<HWND> children;
    std::map<UINT_PTR, std::unique_ptr<wxTimer>> timers;

    WindowRecord();
    ~WindowRecord();
};

// Enters a window; the record's handle is filled in and answered.
HWND RegisterWindow(std::unique_ptr<WindowRecord> record);
// Removes a window from the table (its record and peer are freed); its handle stays unknown.
void UnregisterWindow(HWND handle);
// The record of a live window, or null. UI thread only.
WindowRecord* FindWindow(HWND handle);
// The handle of the live window drawn by that wx window, or null. UI thread only.
HWND HandleOfWxWindow(const wxWindow* window);
// True while the handle names a live window. Any thread.
bool IsLiveWindow(HWND handle);

// Delivers a message to the window at once, on the UI thread; 0 when it is not alive.
LRESULT Deliver(HWND handle, const Message& message);

}  // namespace ui::detail
