#include "platform/ui/dialog_keys.h"

#include <wx/window.h>

#include <algorithm>
#include <vector>

#include "platform/ascii.h"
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

// The controls of the dialog that are shown, with those of the pages shown inside it, in the
// order of the dialog's controls: a page's controls stand where the control that holds the
// page (the page area) stands.
void CollectShownControls(const WindowRecord& dialog, std::vector<WindowRecord*>& controls) {
    for (HWND child : dialog.children) {
        WindowRecord* record = FindWindow(child);
        if (record == nullptr || record->window == nullptr || !IsShownInside(*record->window)) {
            continue;
        }
        if (dynamic_cast<DialogPeer*>(record->peer.get()) == nullptr) {
            controls.push_back(record);
        }
        CollectShownControls(*record, controls);  // a page, or a frame that holds pages
    }
}

// The controls that can take a key (shown and enabled), in the order above.
std::vector<WindowRecord*> KeyTargetsOf(const WindowRecord& dialog) {
    std::vector<WindowRecord*> targets;
    CollectShownControls(dialog, targets);
    std::erase_if(targets, [](const WindowRecord* each) { return !each->window->IsEnabled(); });
    return targets;
}

bool IsTabStop(const WindowRecord& control) {
    return (control.style & kTabStop) != 0 && control.window->IsEnabled();
}

ButtonPeer* RadioButtonOf(const WindowRecord& record) {
    auto* button = dynamic_cast<ButtonPeer*>(record.peer.get());
    return button != nullptr && button->IsControl(ControlKind::RadioButton) ? button : nullptr;
}

// The radio buttons of the group that `control` belongs to, in template order; none when it is
// no radio button.
std::vector<WindowRecord*> RadioGroupOf(const WindowRecord& control) {
    const WindowRecord* dialog = FindWindow(control.parent);
    if (dialog == nullptr || RadioButtonOf(control) == nullptr) {
        return {};
    }
    std::vector<WindowRecord*> group;
    bool found = false;
    for (HWND child : dialog->children) {
        WindowRecord* record = FindWindow(child);
        const ButtonPeer* radio = record != nullptr ? RadioButtonOf(*record) : nullptr;
        if (radio == nullptr || radio->StartsGroup()) {
            if (found) {
                break;  // the group of `control` ends here
            }
            group.clear();
        }
        if (radio != nullptr) {
            group.push_back(record);
            found = found || record == &control;
        }
    }
    return found ? group : std::vector<WindowRecord*>{};
}

// Where the keyboard lands when Tab reaches the stop: in a group of radio buttons, on the
// checked one (as long as it may take the focus), as on the desktop; elsewhere on the stop.
const WindowRecord& LandingOf(const WindowRecord& stop) {
    for (const WindowRecord* member : RadioGroupOf(stop)) {
        if (RadioButtonOf(*member)->GetCheck() == BST_CHECKED && member->window->IsEnabled() &&
            IsShownInside(*member->window)) {
            return *member;
        }
    }
    return stop;
}

bool TakesFocus(const WindowRecord& record) {
    auto* button = dynamic_cast<ButtonPeer*>(record.peer.get());
    return button == nullptr || !button->IsControl(ControlKind::GroupBox);
}

void Activate(WindowRecord& target, const std::vector<WindowRecord*>& targets) {
    if (auto* button = dynamic_cast<ButtonPeer*>(target.peer.get());
        button != nullptr && !button->IsControl(ControlKind::GroupBox)) {
        target.window->SetFocus();
        button->UserClick();
        return;
    }
    // A label or a group box: the focus goes to the next control that takes it.
    const auto at = std::find(targets.begin(), targets.end(), &target);
    const auto next = std::find_if(at == targets.end() ? at : at + 1, targets.end(),
                                   [](const WindowRecord* each) { return TakesFocus(*each); });
    if (next != targets.end()) {
        (*next)->window->SetFocus();
    }
}

}  // namespace

bool IsShownInside(const wxWindow& window) {
    for (const wxWindow* each = &window; each != nullptr && !each->IsTopLevel();
         each = each->GetParent()) {
        if (!each->IsShown()) {
            return false;
        }
    }
    return true;
}

char MnemonicOf(const std::string& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') {
            continue;
        }
        if (text[i + 1] == '&') {
            ++i;  // a plain "&"
            continue;
        }
        return platform::ToUpperAscii(text[i + 1]);
    }
    return 0;
}

bool HandleMnemonic(HWND dialog, char key) {
    WindowRecord* dialogRecord = FindWindow(dialog);
    const char wanted = platform::ToUpperAscii(key);
    if (dialogRecord == nullptr || wanted == 0) {
        return false;
    }
    const std::vector<WindowRecord*> targets = KeyTargetsOf(*dialogRecord);
    std::vector<WindowRecord*> matching;
    for (WindowRecord* target : targets) {
        if (MnemonicOf(target->peer->GetText()) == wanted) {
            matching.push_back(target);
        }
    }
    if (matching.empty()) {
        return false;
    }
    if (matching.size() == 1) {
        Activate(*matching.front(), targets);
        return true;
    }
    // Shared by several: the focus moves on to the next of them.
    const wxWindow* focus = wxWindow::FindFocus();
    auto current =
        std::find_if(matching.begin(), matching.end(),
                     [focus](const WindowRecord* each) { return each->window == focus; });
    const auto next =
        current == matching.end() || current + 1 == matching.end() ? matching.begin() : current + 1;
    (*next)->window->SetFocus();
    return true;
}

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

HWND NextTabStop(HWND dialog, HWND control, bool backwards) {
    const WindowRecord* dialogRecord = FindWindow(dialog);
    if (dialogRecord == nullptr) {
        return nullptr;
    }
    std::vector<WindowRecord*> walk;
    CollectShownControls(*dialogRecord, walk);
    if (backwards) {
        std::reverse(walk.begin(), walk.end());
    }
    // From the control on (a control that is no stop itself, such as a label or a read-only
    // view the user clicked into, has its place in the walk all the same), coming round.
    const auto at = std::find_if(walk.begin(), walk.end(), [control](const WindowRecord* each) {
        return each->handle == control;
    });
    const std::size_t start =
        at == walk.end() ? 0 : static_cast<std::size_t>(at - walk.begin()) + 1;
    // A group of radio buttons is one stop: Tab leaves it from any of its buttons.
    const std::vector<WindowRecord*> leaving =
        at == walk.end() ? std::vector<WindowRecord*>{} : RadioGroupOf(**at);
    for (std::size_t step = 0; step < walk.size(); ++step) {
        const WindowRecord* candidate = walk[(start + step) % walk.size()];
        if (IsTabStop(*candidate) &&
            std::find(leaving.begin(), leaving.end(), candidate) == leaving.end()) {
            return LandingOf(*candidate).handle;
        }
    }
    return nullptr;
}

bool HandleTab(HWND dialog, HWND focus, bool backwards) {
    const HWND next = NextTabStop(dialog, focus, backwards);
    WindowRecord* record = FindWindow(next);
    if (record == nullptr) {
        return false;
    }
    record->window->SetFocus();
    return true;
}

bool HandleRadioArrow(HWND focus, bool forward) {
    WindowRecord* radio = FindWindow(focus);
    if (radio == nullptr || RadioButtonOf(*radio) == nullptr) {
        return false;
    }
    std::vector<WindowRecord*> group = RadioGroupOf(*radio);
    if (!forward) {
        std::reverse(group.begin(), group.end());
    }
    const auto at = std::find(group.begin(), group.end(), radio);
    const auto next =
        std::find_if(at == group.end() ? at : at + 1, group.end(), [](const WindowRecord* each) {
            return each->window->IsEnabled() && IsShownInside(*each->window);
        });
    if (next != group.end()) {
        (*next)->window->SetFocus();
        RadioButtonOf(**next)->UserClick();
    }
    return true;
}

bool RouteDialogKey(HWND focus, DialogKey key) {
    const HWND dialog = InnermostDialogOf(focus);
    return dialog != nullptr && HandleDialogKey(dialog, focus, key);
}

}  // namespace ui::detail
