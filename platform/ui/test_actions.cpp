/*
 * Runs GUI test actions by finding the peer object behind a control's window handle and calling
 * its user-input method, so the control's own handling runs without toolkit input events.
 * PumpUntil and PumpFor drive events through PumpOnce, which handles one round of toolkit events,
 * the app's pending events and the UI thread's queued work. Screenshots copy the client area from
 * a screen device context into a bitmap, after forcing the screen to be read again. The remaining
 * helpers read back what the toolkit draws: a picture rendered to RGB bytes, and the direction of
 * each line of a label.
 */
#include "platform/ui/test_actions.h"

#include <dlfcn.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/window.h>

#include <gtk/gtk.h>

#include <memory>
#include <thread>

#include "platform/ascii.h"
#include "platform/ui/controls/button_peer.h"
#include "platform/ui/controls/combo_box_peer.h"
#include "platform/ui/controls/edit_peer.h"
#include "platform/ui/controls/list_peer.h"
#include "platform/ui/dialog_keys.h"
#include "platform/ui/dialog_peer.h"
#include "platform/ui/picture_render.h"
#include "platform/ui/ui_thread.h"
#include "platform/ui/window.h"
#include "platform/ui/window_peer.h"

namespace ui::testing {
namespace {

// The toolkit draws the screen through cairo and keeps one cairo surface of the screen, of
// which cairo keeps the picture it took at the first read. Marking the surface dirty makes
// the next read take what the screen shows now. cairo is the toolkit's own library; it is
// looked up where it is loaded rather than linked, and a toolkit without it needs nothing.
void ForgetEarlierScreenReads(wxDC& screen) {
    using TargetFunction = void* (*)(void*);
    using MarkDirtyFunction = void (*)(void*);
    // Both lookups run once, on the first call; if either is null, every later call does nothing.
    static const auto target =
        reinterpret_cast<TargetFunction>(dlsym(RTLD_DEFAULT, "cairo_get_target"));
    static const auto markDirty =
        reinterpret_cast<MarkDirtyFunction>(dlsym(RTLD_DEFAULT, "cairo_surface_mark_dirty"));
    // The device context's native handle is passed as the cairo context; a null handle skips the
    // marking.
    void* context = screen.GetHandle();
    if (context != nullptr && target != nullptr && markDirty != nullptr) {
        markDirty(target(context));
    }
}

// One round of event handling; Yield is called on the active loop, so a loop is made active just
// for this round when none is running.
void PumpOnce() {
    std::unique_ptr<wxEventLoopBase> temporaryLoop;
    std::unique_ptr<wxEventLoopActivator> activator;
    // With no running loop, GetActive() below would be null; the activator is declared after the
    // loop, so it is destroyed first and deactivates before the loop goes.
    if (wxEventLoopBase::GetActive() == nullptr) {
        temporaryLoop = std::make_unique<wxGUIEventLoop>();
        activator = std::make_unique<wxEventLoopActivator>(temporaryLoop.get());
    }
    wxEventLoopBase::GetActive()->Yield(true);
    if (wxTheApp != nullptr) {
        wxTheApp->ProcessPendingEvents();
    }
    // Drained last, so work posted by handlers earlier in this round also runs in this round.
    ui::detail::DrainQueue();
}

}  // namespace

// done() is checked after each round and before the deadline, so it is always asked at least once;
// with a timeout of 0 there is one round, then done(), then false.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        PumpOnce();
        if (done()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        // A short sleep between rounds keeps the loop from spinning at full speed while it waits.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Its condition and its timeout both end at the same moment, so it returns after at least one
// round and then once the duration has passed.
void PumpFor(std::chrono::milliseconds duration) {
    const auto until = std::chrono::steady_clock::now() + duration;
    PumpUntil([until] { return std::chrono::steady_clock::now() >= until; }, duration);
}

// PeerOf gives null when the handle has no peer of that kind; the action then does nothing, as do
// the actions below.
void Click(CWnd& button) {
    if (auto* peer = ui::detail::PeerOf<ui::detail::ButtonPeer>(button.GetSafeHwnd())) {
        peer->UserClick();
    }
}

void Type(CWnd& edit, const std::string& text) {
    if (auto* peer = ui::detail::PeerOf<ui::detail::EditPeer>(edit.GetSafeHwnd())) {
        peer->UserType(text);
    }
}

void LeaveField(CWnd& edit) {
    if (auto* peer = ui::detail::PeerOf<ui::detail::EditPeer>(edit.GetSafeHwnd())) {
        peer->UserLeave();
    }
}

void SelectEntry(CWnd& comboBox, int index) {
    if (auto* peer = ui::detail::PeerOf<ui::detail::ComboBoxPeer>(comboBox.GetSafeHwnd())) {
        peer->UserSelect(index);
    }
}

void ClickItem(CWnd& list, int item) {
    if (auto* peer = ui::detail::PeerOf<ui::detail::ListPeer>(list.GetSafeHwnd())) {
        peer->UserClick(item, false);
    }
}

// Same peer call as ClickItem; the flag selects a right click, and -1 is passed through unchanged.
void RightClickItem(CWnd& list, int item) {
    if (auto* peer = ui::detail::PeerOf<ui::detail::ListPeer>(list.GetSafeHwnd())) {
        peer->UserClick(item, true);
    }
}

// Every key other than Escape is sent as Enter; the answer is RouteDialogKey's.
bool PressKey(CWnd& focus, Key key) {
    return ui::detail::RouteDialogKey(focus.GetSafeHwnd(), key == Key::Escape
                                                               ? ui::detail::DialogKey::Escape
                                                               : ui::detail::DialogKey::Enter);
}

// Children come in the order the window record keeps; children that are dialog pages and handles
// with no CWnd are skipped; an unknown dialog gives an empty list.
std::vector<CWnd*> ControlsOf(CWnd& dialog) {
    std::vector<CWnd*> controls;
    if (const ui::detail::WindowRecord* record = ui::detail::FindWindow(dialog.GetSafeHwnd())) {
        for (HWND child : record->children) {
            const bool page = ui::detail::PeerOf<ui::detail::DialogPeer>(child) != nullptr;
            if (CWnd* control = CWnd::FromHandle(child); control != nullptr && !page) {
                controls.push_back(control);
            }
        }
    }
    return controls;
}

// A char-hook event sent to the top-level window, whose handlers see it ahead of the focused
// control.
bool PressMnemonic(CWnd& window, char key) {
    wxWindow* target = window.GetWxWindow();
    wxWindow* topLevel = target != nullptr ? wxGetTopLevelParent(target) : nullptr;
    if (topLevel == nullptr) {
        return false;
    }
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = platform::ToUpperAscii(key);
    event.m_uniChar = static_cast<wxChar>(event.m_keyCode);
    event.SetAltDown(true);
    event.SetEventObject(topLevel);
    topLevel->GetEventHandler()->ProcessEvent(event);
    // True unless a handler called Skip on the event.
    return !event.GetSkipped();
}

bool SaveScreenshot(CWnd& window, const std::string& pngPath) {
    wxWindow* target = window.GetWxWindow();
    return target != nullptr && SaveScreenshot(*target, pngPath);
}

bool SaveScreenshot(wxWindow& window, const std::string& pngPath) {
    // A hidden window has nothing on screen to copy.
    if (!window.IsShownOnScreen()) {
        return false;
    }
    // Only the client area is copied, placed by its origin in screen coordinates.
    const wxSize size = window.GetClientSize();
    const wxPoint origin = window.ClientToScreen(wxPoint(0, 0));
    wxBitmap bitmap(size.x, size.y, 24);
    {
        wxScreenDC screen;
        ForgetEarlierScreenReads(screen);
        wxMemoryDC memory(bitmap);
        if (!memory.Blit(0, 0, size.x, size.y, &screen, origin.x, origin.y)) {
            return false;
        }
    }
    return bitmap.ConvertToImage().SaveFile(ui::detail::FromUtf8(pngPath), wxBITMAP_TYPE_PNG);
}

// The result takes its size from the rendered image, not from the arguments; with no such picture
// it is 0 by 0 with no bytes.
RgbImage RenderPicture(int pictureId, int width, int height) {
    const std::optional<Picture> picture = FindPicture(pictureId);
    if (!picture) {
        return {};
    }
    const wxImage image =
        ui::detail::RenderPicture(*picture, wxSize(width, height)).ConvertToImage();
    RgbImage rendered{image.GetWidth(), image.GetHeight(), {}};
    // The image data is packed RGB, 3 bytes per pixel, row by row; a 4 by 2 image gives 24 bytes.
    rendered.rgb.assign(image.GetData(), image.GetData() + rendered.width * rendered.height * 3);
    return rendered;
}

std::vector<bool> LinesReadRightToLeft(wxWindow& label) {
    std::vector<bool> rightToLeft;
    // The native widget is checked to be a GTK label; otherwise the result is empty.
    auto* widget = static_cast<GtkWidget*>(label.GetHandle());
    if (widget == nullptr || !GTK_IS_LABEL(widget)) {
        return rightToLeft;
    }
    // The label's Pango layout lists its lines as they are currently laid out; each entry is true
    // when that line's resolved direction is RTL.
    PangoLayout* const layout = gtk_label_get_layout(GTK_LABEL(widget));
    for (GSList* line = pango_layout_get_lines_readonly(layout); line != nullptr;
         line = line->next) {
        rightToLeft.push_back(static_cast<const PangoLayoutLine*>(line->data)->resolved_dir ==
                              PANGO_DIRECTION_RTL);
    }
    return rightToLeft;
}

}  // namespace ui::testing
