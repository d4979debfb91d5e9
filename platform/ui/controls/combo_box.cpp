/*
 * Backs CComboBox with a toolkit drop-down list (wxChoice). ComboBoxPeer turns the toolkit's
 * selection event into CBN_SELCHANGE and reports the selected entry as the control's text. Each
 * CComboBox method finds the peer from the window handle and works on the wxChoice directly. A
 * missing peer, an index out of range and "no selection" all come back as CB_ERR. Inserting an
 * entry calls ContentChanged so the box can widen.
 */
#include "platform/ui/controls/combo_box.h"

#include <wx/choice.h>

#include "platform/ascii.h"
#include "platform/ui/control_factory.h"
#include "platform/ui/controls/combo_box_peer.h"

namespace ui::detail {

ComboBoxPeer::ComboBoxPeer(wxChoice* window) : WindowPeer(window) {}

wxChoice* ComboBoxPeer::Choice() const {
    return static_cast<wxChoice*>(window_);
}

void ComboBoxPeer::Connect() {
    const HWND self = Self();
    window_->Bind(wxEVT_CHOICE, [self](wxCommandEvent&) {
        if (auto* peer = PeerOf<ComboBoxPeer>(self)) {
            peer->NotifyCommand(CBN_SELCHANGE);
        }
    });
}

std::string ComboBoxPeer::GetText() const {
    const int selection = Choice()->GetSelection();
    // With nothing selected, the text is empty.
    return selection == wxNOT_FOUND ? std::string() : ToUtf8(Choice()->GetString(selection));
}

void ComboBoxPeer::SetText(const std::string&) {
    // A drop-down list has no text of its own: its text is the selected entry.
}

void ComboBoxPeer::UserSelect(int index) {
    // A disabled list or an index outside 0..count-1 is ignored and sends no CBN_SELCHANGE; the
    // list's visibility is not checked.
    if (!window_->IsEnabled() || index < 0 || index >= static_cast<int>(Choice()->GetCount())) {
        return;
    }
    Choice()->SetSelection(index);
    NotifyCommand(CBN_SELCHANGE);
}

CreatedControl CreateComboBoxControl(const ControlRequest& request) {
    wxArrayString entries;
    for (const std::string& item : request.control.items) {
        entries.Add(FromUtf8(item));
    }
    // The template's height includes the dropped-down list; the closed box keeps the
    // toolkit's height.
    auto* choice =
        new wxChoice(request.parent, wxID_ANY, wxPoint(request.pixels.x, request.pixels.y),
                     wxSize(request.pixels.width, -1), entries);
    return CreatedControl{std::make_unique<ComboBoxPeer>(choice), std::make_unique<CComboBox>()};
}

}  // namespace ui::detail

namespace {

wxChoice* ChoiceOf(HWND handle) {
    auto* peer = ui::detail::PeerOf<ui::detail::ComboBoxPeer>(handle);
    return peer != nullptr ? peer->Choice() : nullptr;
}

bool InRange(const wxChoice* choice, int index) {
    return index >= 0 && index < static_cast<int>(choice->GetCount());
}

}  // namespace

int CComboBox::AddString(const std::string& text) {
    // An index of -1 always appends.
    return InsertString(-1, text);
}

int CComboBox::InsertString(int index, const std::string& text) {
    auto* peer = ui::detail::PeerOf<ui::detail::ComboBoxPeer>(GetSafeHwnd());
    if (peer == nullptr) {
        return CB_ERR;
    }
    wxChoice* choice = peer->Choice();
    // Any index outside 0..count-1, such as -1 or 7 in a list of 5, appends at the end. Any other
    // index inserts before the entry at that index. Either way the new entry's index is returned.
    const int inserted =
        index < 0 || index >= static_cast<int>(choice->GetCount())
            ? choice->Append(ui::detail::FromUtf8(text))
            : choice->Insert(ui::detail::FromUtf8(text), static_cast<unsigned>(index));
    peer->ContentChanged();  // a longer entry widens the box
    return inserted;
}

int CComboBox::DeleteString(int index) {
    wxChoice* choice = ChoiceOf(GetSafeHwnd());
    if (choice == nullptr || !InRange(choice, index)) {
        return CB_ERR;
    }
    choice->Delete(static_cast<unsigned>(index));
    // Deleting index 1 of 3 entries returns 2.
    return static_cast<int>(choice->GetCount());
}

void CComboBox::ResetContent() {
    if (wxChoice* choice = ChoiceOf(GetSafeHwnd())) {
        choice->Clear();
    }
}

int CComboBox::GetCount() const {
    wxChoice* choice = ChoiceOf(GetSafeHwnd());
    // CB_ERR here means there is no peer, not an empty list (that gives 0).
    return choice != nullptr ? static_cast<int>(choice->GetCount()) : CB_ERR;
}

int CComboBox::GetCurSel() const {
    wxChoice* choice = ChoiceOf(GetSafeHwnd());
    if (choice == nullptr) {
        return CB_ERR;
    }
    const int selection = choice->GetSelection();
    return selection == wxNOT_FOUND ? CB_ERR : selection;
}

int CComboBox::SetCurSel(int index) {
    wxChoice* choice = ChoiceOf(GetSafeHwnd());
    if (choice == nullptr) {
        return CB_ERR;
    }
    // An out-of-range index, including -1, clears the selection and returns CB_ERR, which is how
    // code removes the selection.
    if (!InRange(choice, index)) {
        choice->SetSelection(wxNOT_FOUND);
        return CB_ERR;
    }
    choice->SetSelection(index);
    return index;
}

std::string CComboBox::GetLBText(int index) const {
    wxChoice* choice = ChoiceOf(GetSafeHwnd());
    if (choice == nullptr || !InRange(choice, index)) {
        return std::string();
    }
    return ui::detail::ToUtf8(choice->GetString(static_cast<unsigned>(index)));
}

int CComboBox::FindStringExact(int startAfter, const std::string& text) const {
    wxChoice* choice = ChoiceOf(GetSafeHwnd());
    if (choice == nullptr) {
        return CB_ERR;
    }
    const int count = static_cast<int>(choice->GetCount());
    // With 5 entries and startAfter 3, the search begins at 4 and checks 4, 0, 1, 2, 3. A
    // startAfter of -1, or one of 5 or more, begins at 0.
    const int first = startAfter < 0 || startAfter >= count ? 0 : startAfter + 1;
    // An empty list skips the loop, so the modulo below never divides by zero.
    for (int step = 0; step < count; ++step) {
        const int index = (first + step) % count;
        if (platform::EqualsIgnoringCase(ui::detail::ToUtf8(choice->GetString(index)), text)) {
            return index;
        }
    }
    return CB_ERR;
}
