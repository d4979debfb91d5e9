#include "platform/ui/window_destroy.h"

#include <wx/window.h>
// after window.h: weakref.h needs the standard type traits that window.h brings in
#include <wx/weakref.h>

#include <algorithm>
#include <set>
#include <vector>

#include "platform/ui/ui_thread.h"
#include "platform/ui/window.h"
#include "platform/ui/window_table.h"

namespace ui::detail {
namespace {

// Windows whose WM_DESTROY is running, so that a handler that destroys its own window
// again does not start a second round.
std::set<HWND>& BeingDestroyed() {
    static std::set<HWND> handles;
    return handles;
}

void SendDestroyMessages(HWND handle) {
    if (FindWindow(handle) == nullptr || !BeingDestroyed().insert(handle).second) {
        return;
    }
    Deliver(handle, Message{WM_DESTROY, 0, 0});
    // The handler may have destroyed children itself; take the list as it is now.
    if (WindowRecord* record = FindWindow(handle)) {
        const std::vector<HWND> children = record->children;
        for (HWND child : children) {
            SendDestroyMessages(child);
        }
    }
}

void UnregisterSubtree(HWND handle) {
    WindowRecord* record = FindWindow(handle);
    if (record == nullptr) {
        return;
    }
    const std::vector<HWND> children = record->children;
    for (HWND child : children) {
        UnregisterSubtree(child);
    }
    record = FindWindow(handle);
    if (record == nullptr) {
        return;
    }
    if (record->object != nullptr) {
        CWndAccess::Forget(*record->object);
    }
    if (record->ownWrapper != nullptr) {
        CWndAccess::Forget(*record->ownWrapper);
    }
    BeingDestroyed().erase(handle);
    UnregisterWindow(handle);
}

void FreeWxWindowLater(wxWindow* window) {
    window->Hide();
    if (window->IsTopLevel()) {
        window->Destroy();  // wx frees top-level windows once its event loop is idle
        return;
    }
    wxWeakRef<wxWindow> ref(window);
    const bool queued = Post([ref] {
        if (ref) {
            delete ref.get();
        }
    });
    if (!queued) {
        delete window;
    }
}

}  // namespace

void DestroyWindowTree(HWND handle) {
    if (BeingDestroyed().count(handle) != 0) {
        return;
    }
    SendDestroyMessages(handle);
    WindowRecord* record = FindWindow(handle);
    if (record == nullptr) {
        return;
    }
    wxWindow* window = record->window;
    if (WindowRecord* parent = FindWindow(record->parent)) {
        auto& siblings = parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), handle), siblings.end());
    }
    UnregisterSubtree(handle);
    if (window != nullptr) {
        FreeWxWindowLater(window);
    }
}

}  // namespace ui::detail
