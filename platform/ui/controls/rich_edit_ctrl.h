// CRichEditCtrl: a multi-line text view for plain text, such as a read-only log. Text is
// streamed in through a callback in pieces of at most one buffer, placed at the selection
// or in place of everything; line ends in any convention (CR LF, CR, LF) become one line
// end. Positions count characters, a line end as one. Code may change the text also while
// the view is read-only. Sends no notifications. UI thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/window.h"

using DWORD_PTR = std::uintptr_t;
// Hands the next piece of the stream: fills up to bufferSize bytes, stores their number in
// *transferred and answers 0, or answers non-zero for an error, which ends the stream.
using EDITSTREAMCALLBACK = DWORD (*)(DWORD_PTR cookie, BYTE* buffer, LONG bufferSize,
                                     LONG* transferred);

struct EDITSTREAM {
    DWORD_PTR dwCookie = 0;
    DWORD dwError = 0;
    EDITSTREAMCALLBACK pfnCallback = nullptr;
};

// Paragraph format of the view; plain text has one format for everything. With
// PFM_TABSTOPS, the tab stops in pixels from the text's left edge, rising (the original counted
// twips); beyond the last one the distance between the last two repeats. Without them the
// toolkit's own stops hold.
inline constexpr DWORD PFM_TABSTOPS = 0x00000010;
struct PARAFORMAT {
    DWORD dwMask = 0;
    int alignment = LVCFMT_LEFT;
    std::vector<int> tabStops;
};

class CRichEditCtrl : public CWnd {
public:
    // Size of the buffer that each stream callback fills.
    static constexpr LONG kStreamBufferSize = 4096;

    long GetTextLength() const;
    int GetLineCount() const;
    // Selects from start to end; an end of -1 means the end of the text.
    void SetSel(long start, long end);
    void GetSel(long& start, long& end) const;
    void ReplaceSel(const std::string& text, BOOL canUndo = FALSE);
    // Streams text in (SF_TEXT), in place of the selection with SFF_SELECTION, else in
    // place of everything. Answers the number of characters taken in.
    long StreamIn(int format, EDITSTREAM& stream);
    // Scrolls by lines (up for negative counts); the view does not scroll sideways.
    BOOL LineScroll(int lines, int chars = 0);
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    BOOL IsReadOnly() const;
    DWORD GetParaFormat(PARAFORMAT& format) const;
    BOOL SetParaFormat(const PARAFORMAT& format);
    // The width in pixels that the view's font gives the text (on one line).
    int GetTextWidth(const std::string& text) const;
};
