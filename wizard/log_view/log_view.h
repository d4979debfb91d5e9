// QSDM_FwUpdRichEditCtrl: the read-only text view in which the Update page shows the lines
// that an update run reports. Other code never writes into it directly; it sends the view
// WM_FWUPD_LOG_APPEND (append text at the end and, unless told not to, scroll the new lines
// into view), WM_FWUPD_LOG_CLEAR (delete a range) or WM_FWUPD_LOG_LOAD (load the text that a
// LogTextSource hands out), all defined in wizard/frame/wizard_messages.h.
//
// Thread-safety: UI thread only, like every control; workers reach it through the page.
#pragma once

#include <string_view>

#include "platform/ui/controls/rich_edit_ctrl.h"
#include "platform/ui/message_map.h"

// What WM_FWUPD_LOG_LOAD reads from.
class LogTextSource {
public:
    virtual ~LogTextSource() = default;
    // Copies up to `size` bytes into `buffer`; answers how many (0 at the end).
    virtual long Read(char* buffer, long size) = 0;
};

class QSDM_FwUpdRichEditCtrl : public CRichEditCtrl {
public:
    const ui::MessageMap* GetMessageMap() const override;

    // Message parameter: zero-terminated text or null; long parameter: 0 scrolls the new
    // text into view. Answers 0.
    LRESULT OnAppendText(WPARAM text, LPARAM noScroll);
    // Message parameter: first position; long parameter: end position, -1 for the end.
    LRESULT OnClearText(WPARAM first, LPARAM end);
    // Message parameter: a LogTextSource, or null (nothing is loaded). Answers 0.
    LRESULT OnLoadText(WPARAM source, LPARAM);

    // Stream-in callbacks. The text callback's cookie is the append in progress; the object
    // callback's cookie is a LogTextSource.
    static DWORD StreamInTextCallback(DWORD_PTR cookie, BYTE* buffer, LONG size, LONG* count);
    static DWORD StreamInObjectCallback(DWORD_PTR cookie, BYTE* buffer, LONG size, LONG* count);

    // How far an append of `text` scrolls: one line plus one per line feed.
    static int LinesToScroll(std::string_view text);
};
