#include "platform/ui/dialog_keys.h"

#include <wx/window.h>

#include "platform/ui/controls/button_peer.h"
#include "platform/ui/dialog_peer.h"
#include "platform/ui/window_peer.h"
#include "platform/ui/window_table.h"

namespace ui::detail {
namespace {

WindowRecord* ChildWithId(const WindowRecord& dialog, int id) {
    for (HWND child : dialog.children) {
        WindowRecord* record = FindWindow(child);
        if (record != nullptr && record->id == id) {
            return record;
        }
    }
    return nullptr;
}

bool IsEnabledControl(const WindowRecord& record) {
    return record.window != nullptr && record.window->IsEnabled();
}

void Click(HWND dialog, int id, const WindowRecord* button) {
    Deliver(dialog,
            Message{WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), BN_CLICKED),
                    reinterpret_cast<LPARAM>(button != nullptr ? button->handle : nullptr)});
}

}  // namespace

HWND InnermostDialogOf(HWND window) {
    for (WindowRecord* record = FindWindow(window); record != nullptr;
         record = FindWindow(record->parent)) {
        if (dynamic_cast<DialogPeer*>(record->peer.get()) != nullptr) {
            return record->handle;
        }
    }
    return nullptr;
}

bool HandleDialogKey(HWND dialog, HWND focus, DialogKey key) {
    WindowRecord* dialogRecord = FindWindow(dialog);
    auto* peer =
        dialogRecord != nullptr ? dynamic_cast<DialogPeer*>(dialogRecord->peer.get()) : nullptr;
    if (peer == nullptr) {
        return false;
    }
    if (key == DialogKey::Escape) {
        WindowRecord* cancel = ChildWithId(*dialogRecord, IDCANCEL);
        if (cancel == nullptr || IsEnabledControl(*cancel)) {
            Click(dialog, IDCANCEL, cancel);
        }
        return true;
    }
    WindowRecord* focused = FindWindow(focus);
    if (focused != nullptr && focused->parent == dialog) {
        auto* button = dynamic_cast<ButtonPeer*>(focused->peer.get());
        if (button != nullptr && button->IsControl(ControlKind::PushButton)) {
            if (IsEnabledControl(*focused)) {
                Click(dialog, focused->id, focused);
            }
            return true;
        }
    }
    const int defaultId = peer->DefaultId() != 0 ? peer->DefaultId() : IDOK;
    WindowRecord* defaultButton = ChildWithId(*dialogRecord, defaultId);
    if (defaultButton == nullptr || IsEnabledControl(*defaultButton)) {
        Click(dialog, defaultId, defaultButton);
    }
    return true;
}

bool RouteDialogKey(HWND focus, DialogKey key) {
    const HWND dialog = InnermostDialogOf(focus);
    return dialog != nullptr && HandleDialogKey(dialog, focus, key);
}

}  // namespace ui::detail
