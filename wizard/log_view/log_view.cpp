/*
 * Carries the wizard's log messages into a rich-edit control: an append streams its text in at the
 * end through a callback that hands it out in pieces, a clear deletes a range and keeps the
 * paragraph format, and a load streams from a LogTextSource into the current selection.
 */
#include "wizard/log_view/log_view.h"

#include <algorithm>
#include <string>

#include "wizard/frame/wizard_messages.h"

namespace {

// One append on its way into the view: the text and how much of it the stream has taken.
struct PendingText {
    std::string_view text;
    std::size_t position = 0;
};

}  // namespace

const ui::MessageMap* QSDM_FwUpdRichEditCtrl::GetMessageMap() const {
    static const ui::MessageMap map =
        ui::MessageMapOf<QSDM_FwUpdRichEditCtrl>(CRichEditCtrl::GetMessageMap())
            .OnMessage(WM_FWUPD_LOG_APPEND, &QSDM_FwUpdRichEditCtrl::OnAppendText)
            .OnMessage(WM_FWUPD_LOG_APPEND_ALT, &QSDM_FwUpdRichEditCtrl::OnAppendText)
            .OnMessage(WM_FWUPD_LOG_CLEAR, &QSDM_FwUpdRichEditCtrl::OnClearText)
            .OnMessage(WM_FWUPD_LOG_LOAD, &QSDM_FwUpdRichEditCtrl::OnLoadText);
    return &map;
}

int QSDM_FwUpdRichEditCtrl::LinesToScroll(std::string_view text) {
    // Example: "a\nb\n" has two line feeds and scrolls three lines.
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

LRESULT QSDM_FwUpdRichEditCtrl::OnAppendText(WPARAM text, LPARAM noScroll) {
    const char* characters = reinterpret_cast<const char*>(text);
    PendingText pending{characters != nullptr ? std::string_view(characters) : std::string_view()};
    const long end = GetTextLength();
    // An empty selection at the end makes SFF_SELECTION insert rather than replace text.
    SetSel(end, end);
    EDITSTREAM stream;
    // StreamIn returns only after the last callback, so a pointer to this local is enough as the
    // cookie.
    stream.dwCookie = reinterpret_cast<DWORD_PTR>(&pending);
    stream.pfnCallback = &QSDM_FwUpdRichEditCtrl::StreamInTextCallback;
    StreamIn(SF_TEXT | SFF_SELECTION, stream);
    if (noScroll == 0) {
        LineScroll(LinesToScroll(pending.text));
    }
    return 0;
}

LRESULT QSDM_FwUpdRichEditCtrl::OnClearText(WPARAM first, LPARAM end) {
    PARAFORMAT format;
    // Saved before the deletion and put back after it, so removing text leaves the paragraph
    // format unchanged.
    GetParaFormat(format);
    // The read-only state stays off afterwards, as the view has always left it.
    SetReadOnly(FALSE);
    // With end -1 the selection reaches the end of the text; for example, 0 and -1 clear
    // everything.
    SetSel(static_cast<long>(first), static_cast<long>(end));
    ReplaceSel("");
    SetParaFormat(format);
    return 0;
}

LRESULT QSDM_FwUpdRichEditCtrl::OnLoadText(WPARAM source, LPARAM) {
    EDITSTREAM stream;
    stream.dwCookie = static_cast<DWORD_PTR>(source);
    stream.pfnCallback = &QSDM_FwUpdRichEditCtrl::StreamInObjectCallback;
    StreamIn(SF_TEXT | SFF_SELECTION, stream);
    return 0;
}

DWORD QSDM_FwUpdRichEditCtrl::StreamInTextCallback(DWORD_PTR cookie, BYTE* buffer, LONG size,
                                                   LONG* count) {
    auto* pending = reinterpret_cast<PendingText*>(cookie);
    *count = 0;
    if (pending == nullptr || buffer == nullptr || size < 1) {
        return 0;
    }
    // Room for the terminating zero that the stream's buffer always gets.
    const std::size_t piece =
        std::min(pending->text.size() - pending->position, static_cast<std::size_t>(size - 1));
    pending->text.copy(reinterpret_cast<char*>(buffer), piece, pending->position);
    buffer[piece] = 0;
    pending->position += piece;
    *count = static_cast<LONG>(piece);
    return 0;
}

DWORD QSDM_FwUpdRichEditCtrl::StreamInObjectCallback(DWORD_PTR cookie, BYTE* buffer, LONG size,
                                                     LONG* count) {
    auto* source = reinterpret_cast<LogTextSource*>(cookie);
    if (source == nullptr) {
        return static_cast<DWORD>(-1);
    }
    const long read = source->Read(reinterpret_cast<char*>(buffer), size);
    *count = static_cast<LONG>(std::clamp<long>(read, 0, size));
    return 0;
}
