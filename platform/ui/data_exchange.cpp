/*
 * Exchanges values between variables and a dialog's child controls, found by control id, in the
 * direction m_bSaveAndValidate selects: saving reads controls into variables, loading writes
 * variables into controls. Every DDX_ call starts with PrepareCtrl or PrepareEditCtrl, which looks
 * the id up among the dialog's children and remembers that control. DDV_MaxChars and Fail act on
 * the remembered control, so a DDV_ call must follow the DDX_ call for its field. A failed check
 * shows a message box. Fail then focuses the remembered control when saving, selects all the text
 * of an edit, and throws DataExchangeFailure. Ids that match no child are skipped silently.
 */
#include "platform/ui/data_exchange.h"

#include <wx/choice.h>
#include <wx/window.h>

#include <charconv>
#include <limits>
#include <optional>

#include "platform/ascii.h"
#include "platform/ui/controls/button_peer.h"
#include "platform/ui/controls/combo_box_peer.h"
#include "platform/ui/controls/edit_peer.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "platform/ui/window_peer.h"
#include "platform/ui/window_table.h"

using ui::detail::ButtonPeer;
using ui::detail::FindWindow;
using ui::detail::WindowRecord;

namespace {

// Searches only the dialog's direct children, in order, and answers the first with the id. A null
// dialog or an unregistered handle gives nullptr.
WindowRecord* ChildRecord(CWnd* dialog, int id) {
    WindowRecord* dialogRecord = FindWindow(dialog != nullptr ? dialog->GetSafeHwnd() : nullptr);
    if (dialogRecord == nullptr) {
        return nullptr;
    }
    for (HWND child : dialogRecord->children) {
        WindowRecord* record = FindWindow(child);
        if (record != nullptr && record->id == id) {
            return record;
        }
    }
    return nullptr;
}

// A whole decimal number (optionally signed), nothing else around it but blanks.
template <class Number>
std::optional<Number> ParseNumber(const std::string& text) {
    // Surrounding blanks are trimmed and one leading '+' is dropped, because from_chars does not
    // accept '+'. " +42 " gives 42, while "4 2" fails because parsing stops before the whole text.
    std::string_view digits = platform::TrimmedAsciiSpace(text);
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    Number value{};
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // An empty text, a number out of the type's range (result_out_of_range), or trailing
    // characters all give nullopt.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

[[noreturn]] void FailWith(CDataExchange* pDX, const std::string& message) {
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    // The message box is shown before Fail moves the focus and throws.
    pDX->Fail();
}

// Sets the text only when it differs, so that an edit field's EN_CHANGE fires only on a
// real change.
void SetTextIfChanged(HWND control, const std::string& text) {
    CWnd* window = CWnd::FromHandle(control);
    if (window != nullptr && window->GetWindowText() != text) {
        window->SetWindowText(text);
    }
}

std::string TextOf(HWND control) {
    CWnd* window = CWnd::FromHandle(control);
    return window != nullptr ? window->GetWindowText() : std::string();
}

ButtonPeer* RadioPeer(WindowRecord* record) {
    auto* peer = record != nullptr ? dynamic_cast<ButtonPeer*>(record->peer.get()) : nullptr;
    return peer != nullptr && peer->IsControl(ui::ControlKind::RadioButton) ? peer : nullptr;
}

}  // namespace

CDataExchange::CDataExchange(CWnd* dialog, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

HWND CDataExchange::PrepareCtrl(int id) {
    WindowRecord* record = ChildRecord(m_pDlgWnd, id);
    // An unknown id leaves lastControl_ null; a later Fail then only throws. lastWasEdit_ is reset
    // here and set again only by PrepareEditCtrl.
    lastControl_ = record != nullptr ? record->handle : nullptr;
    lastWasEdit_ = false;
    return lastControl_;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
    const HWND control = PrepareCtrl(id);
    WindowRecord* record = FindWindow(control);
    lastWasEdit_ = record != nullptr && record->peer != nullptr &&
                   record->peer->IsControl(ui::ControlKind::Edit);
    return control;
}

void CDataExchange::Fail() {
    // Focus and selection are moved only when saving; a failure while loading just throws.
    if (m_bSaveAndValidate) {
        if (WindowRecord* record = FindWindow(lastControl_)) {
            record->window->SetFocus();
            if (auto* edit = dynamic_cast<ui::detail::EditPeer*>(record->peer.get())) {
                // An end of -1 selects the whole text, so the user can type over the refused
                // value.
                edit->SetSelection(0, -1);
            }
        }
    }
    throw ui::DataExchangeFailure{};
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
    const HWND handle = pDX->PrepareCtrl(id);
    // Subclasses only when the CWnd is not already attached to this handle, so repeated exchanges
    // leave it attached once.
    if (handle != nullptr && control.GetSafeHwnd() != handle) {
        control.SubclassDlgItem(id, pDX->m_pDlgWnd);
    }
}

void DDX_Text(CDataExchange* pDX, int id, std::string& value) {
    const HWND control = pDX->PrepareEditCtrl(id);
    if (control == nullptr) {
        return;
    }
    if (pDX->m_bSaveAndValidate) {
        value = TextOf(control);
    } else {
        SetTextIfChanged(control, value);
    }
}

namespace {

// Exchanges a number kept as Stored and read as Parsed within [minimum, maximum]; a text
// that is no such number fails with the message.
template <class Stored, class Parsed>
void ExchangeNumber(CDataExchange* pDX, int id, Stored& value, Parsed minimum, Parsed maximum,
                    const std::string& message) {
    const HWND control = pDX->PrepareEditCtrl(id);
    if (control == nullptr) {
        return;
    }
    if (!pDX->m_bSaveAndValidate) {
        // The value is printed as Parsed. For the BYTE overload Parsed is int, so BYTE 65 shows
        // "65", not "A".
        SetTextIfChanged(control, std::to_string(static_cast<Parsed>(value)));
        return;
    }
    const std::optional<Parsed> parsed = ParseNumber<Parsed>(TextOf(control));
    // The range is checked in the wider Parsed type: for BYTE, "300" parses as int 300 and fails
    // against 255. For UINT, from_chars rejects a leading '-'.
    if (!parsed || *parsed < minimum || *parsed > maximum) {
        FailWith(pDX, message);
    }
    // The value is narrowed only after the range check, so it cannot wrap.
    value = static_cast<Stored>(*parsed);
}

template <class Number>
void CheckRange(CDataExchange* pDX, Number value, Number minimum, Number maximum) {
    // A check that runs only when saving, on a value an earlier DDX_ call has already read.
    if (pDX->m_bSaveAndValidate && (value < minimum || value > maximum)) {
        FailWith(pDX, "Please enter a whole number between " + std::to_string(minimum) + " and " +
                          std::to_string(maximum) + ".");
    }
}

}  // namespace

void DDX_Text(CDataExchange* pDX, int id, int& value) {
    ExchangeNumber(pDX, id, value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                   "Please enter a whole number.");
}

void DDX_Text(CDataExchange* pDX, int id, UINT& value) {
    ExchangeNumber(pDX, id, value, 0u, std::numeric_limits<UINT>::max(),
                   "Please enter a positive whole number.");
}

void DDX_Text(CDataExchange* pDX, int id, BYTE& value) {
    ExchangeNumber(pDX, id, value, 0, 255, "Please enter a whole number between 0 and 255.");
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minimum, int maximum) {
    CheckRange(pDX, value, minimum, maximum);
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minimum, UINT maximum) {
    CheckRange(pDX, value, minimum, maximum);
}

void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minimum, BYTE maximum) {
    CheckRange<UINT>(pDX, value, minimum, maximum);
}

void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int maxChars) {
    if (!pDX->m_bSaveAndValidate) {
        // When loading, this only sets the length limit of the last prepared control, if it is an
        // edit; a negative maxChars becomes 0.
        if (auto* edit = ui::detail::PeerOf<ui::detail::EditPeer>(pDX->LastControl())) {
            edit->SetLimit(static_cast<UINT>(maxChars > 0 ? maxChars : 0));
        }
        return;
    }
    // Counts decoded characters, not UTF-8 bytes: "héllo" is 6 bytes but 5 characters.
    if (static_cast<int>(ui::detail::FromUtf8(value).length()) > maxChars) {
        FailWith(pDX, "Please enter no more than " + std::to_string(maxChars) + " characters.");
    }
}

void DDX_Check(CDataExchange* pDX, int id, int& value) {
    WindowRecord* record = FindWindow(pDX->PrepareCtrl(id));
    auto* peer = record != nullptr ? dynamic_cast<ButtonPeer*>(record->peer.get()) : nullptr;
    if (peer == nullptr) {
        return;
    }
    if (pDX->m_bSaveAndValidate) {
        value = peer->GetCheck();
    } else {
        // Any value but BST_CHECKED, an indeterminate one included, unchecks the button.
        peer->SetCheck(value == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED);
    }
}

void DDX_Radio(CDataExchange* pDX, int id, int& value) {
    WindowRecord* first = FindWindow(pDX->PrepareCtrl(id));
    WindowRecord* dialog = first != nullptr ? FindWindow(first->parent) : nullptr;
    // The first control must be a radio button; its parent's child list gives the order of its
    // siblings.
    if (dialog == nullptr || RadioPeer(first) == nullptr) {
        return;
    }
    // The group runs from this button to the next control that starts a group; only its
    // radio buttons count.
    std::vector<ButtonPeer*> group;
    bool inGroup = false;
    // The group starts at the first button, which may carry kGroup itself, and ends before the
    // next sibling that carries kGroup. Non-radio controls between do not end it. Radio A, radio
    // B, check C, radio D, then edit E with kGroup gives A, B, D, where index 2 is D.
    for (HWND child : dialog->children) {
        WindowRecord* record = FindWindow(child);
        if (record == nullptr) {
            continue;
        }
        if (record == first) {
            inGroup = true;
        } else if (inGroup && (record->style & ui::kGroup) != 0) {
            break;
        }
        if (inGroup) {
            if (ButtonPeer* radio = RadioPeer(record)) {
                group.push_back(radio);
            }
        }
    }
    if (pDX->m_bSaveAndValidate) {
        // -1 when no button of the group is checked.
        value = -1;
        for (std::size_t index = 0; index < group.size(); ++index) {
            if (group[index]->GetCheck() == BST_CHECKED) {
                value = static_cast<int>(index);
                break;
            }
        }
        return;
    }
    for (std::size_t index = 0; index < group.size(); ++index) {
        // The others are unchecked before the target is checked. A value outside the group leaves
        // every button unchecked.
        if (static_cast<int>(index) != value) {
            group[index]->SetCheck(BST_UNCHECKED);
        }
    }
    if (value >= 0 && value < static_cast<int>(group.size())) {
        group[static_cast<std::size_t>(value)]->SetCheck(BST_CHECKED);
    }
}

void DDX_CBIndex(CDataExchange* pDX, int id, int& index) {
    auto* combo = ui::detail::PeerOf<ui::detail::ComboBoxPeer>(pDX->PrepareCtrl(id));
    if (combo == nullptr) {
        return;
    }
    wxChoice* choice = combo->Choice();
    if (pDX->m_bSaveAndValidate) {
        const int selection = choice->GetSelection();
        // wxNOT_FOUND is stored as -1.
        index = selection == wxNOT_FOUND ? -1 : selection;
    } else if (index >= 0 && index < static_cast<int>(choice->GetCount())) {
        choice->SetSelection(index);
    } else {
        // An index outside the list clears the selection rather than keeping the old one.
        choice->SetSelection(wxNOT_FOUND);
    }
}
