#include "platform/ui/message_box.h"

#include <wx/toplevel.h>
#include <wx/window.h>

#include <chrono>
#include <optional>

#include "platform/ui/app.h"
#include "platform/ui/message_dialog.h"
#include "platform/ui/string_table.h"
#include "platform/ui/test_actions.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/ui_thread.h"
#include "platform/ui/window_peer.h"
#include "platform/ui/window_table.h"

namespace {

// How long a test script holds a box open that the program does not end.
constexpr std::chrono::seconds kHeldBoxGuard{20};

long WxStyleOf(UINT type) {
    long style = 0;
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            style = wxOK | wxCANCEL;
            break;
        case MB_YESNO:
            style = wxYES_NO;
            break;
        default:
            style = wxOK;
            break;
    }
    switch (type & MB_ICONMASK) {
        case MB_ICONSTOP:
            return style | wxICON_ERROR;
        case MB_ICONQUESTION:
            return style | wxICON_QUESTION;
        case MB_ICONEXCLAMATION:
            return style | wxICON_EXCLAMATION;
        case MB_ICONINFORMATION:
            return style | wxICON_INFORMATION;
        default:
            return style;  // the dialog below shows no icon without one of the above
    }
}

// The answers of a box and the toolkit's codes for them; anything else counts as OK.
struct AnswerCode {
    int answer;
    int wxCode;
};
constexpr AnswerCode kAnswerCodes[] = {
    {IDYES, wxID_YES}, {IDNO, wxID_NO}, {IDCANCEL, wxID_CANCEL}, {IDOK, wxID_OK}};

int WxAnswerOf(int answer) {
    for (const AnswerCode& code : kAnswerCodes) {
        if (code.answer == answer) {
            return code.wxCode;
        }
    }
    return wxID_OK;
}

int AnswerOf(int wxAnswer) {
    for (const AnswerCode& code : kAnswerCodes) {
        if (code.wxCode == wxAnswer) {
            return code.answer;
        }
    }
    return IDOK;
}

// While a box is shown, `end` (when given) ends it with an answer.
using BoxEnd = std::function<void(int answer)>;

int ShowOnUiThread(HWND owner, const std::string& text, const std::string& caption, UINT type,
                   BoxEnd* end) {
    ui::detail::WindowRecord* record = ui::detail::FindWindow(owner);
    wxWindow* parent = record != nullptr ? record->window : nullptr;
    if (parent != nullptr) {
        parent = wxGetTopLevelParent(parent);
    }
    ui::detail::MessageDialog dialog(parent, ui::detail::FromUtf8(text),
                                     ui::detail::FromUtf8(caption), WxStyleOf(type));
    if (end != nullptr) {
        *end = [&dialog](int answer) { dialog.EndModal(WxAnswerOf(answer)); };
    }
    return AnswerOf(dialog.ShowModal());
}

// A test script's box: answered at once, or held open until the program ends it.
int ShowScripted(ui::testing::MessageBoxScript& script, ui::testing::MessageBoxCall call,
                 BoxEnd* end) {
    ui::testing::MessageBoxScript::Answering answering = script.Take(std::move(call));
    if (!answering.held) {
        return answering.answer;
    }
    std::optional<int> endedWith;
    if (end != nullptr) {
        *end = [&endedWith](int answer) { endedWith = answer; };
    }
    if (answering.whileOpen) {
        answering.whileOpen();
    }
    ui::testing::PumpUntil([&endedWith] { return endedWith.has_value(); }, kHeldBoxGuard);
    if (!endedWith) {
        return answering.answer;
    }
    script.NoteEndedByProgram(answering.call);
    return *endedWith;
}

int ShowBox(HWND owner, const std::string& text, const char* caption, UINT type, BoxEnd* end) {
    const std::string title = caption != nullptr ? std::string(caption) : AfxGetAppName();
    const bool fromUiThread = ui::IsUiThread();
    // Both are shown on the UI thread, a script's box too, so that calls keep their order with
    // the messages around them.
    return ui::OnUiThread([&] {
        if (auto* script = ui::testing::detail::ActiveMessageBoxScript()) {
            return ShowScripted(
                *script, ui::testing::MessageBoxCall{owner, title, text, type, fromUiThread}, end);
        }
        if (ui::testing::detail::AnswerUnscripted("a message box that no script answers: \"" +
                                                  title + "\": " + text)) {
            return IDOK;
        }
        return ShowOnUiThread(owner, text, title, type, end);
    });
}

}  // namespace

int MessageBox(HWND owner, const std::string& text, const char* caption, UINT type) {
    return ShowBox(owner, text, caption, type, nullptr);
}

int EndableMessageBox::Show(HWND owner, const std::string& text, const char* caption, UINT type) {
    const int answer = ShowBox(owner, text, caption, type, &end_);
    end_ = nullptr;
    return answer;
}

void EndableMessageBox::End(int answer) {
    if (!end_) {
        return;
    }
    const BoxEnd end = std::move(end_);
    end_ = nullptr;
    end(answer);
}

int AfxMessageBox(const std::string& text, UINT type, UINT) {
    return MessageBox(nullptr, text, nullptr, type);
}

int AfxMessageBox(UINT stringId, UINT type, UINT) {
    return MessageBox(nullptr, ui::LoadString(stringId), nullptr, type);
}
