#include "platform/ui/message_dialog.h"

#include <wx/arrstr.h>
#include <wx/display.h>
#include <wx/modalhook.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/ui/message_text_wrap.h"
#include "platform/ui/shown_text.h"

namespace ui::detail {

namespace {

// The desktop's own message boxes keep their text to 60 average characters a line. The
// program's messages break their own lines at up to some 95 characters, written for boxes that
// wide, and a box should not break them again; so lines may be longer here, which is still a
// comfortable length to read.
constexpr int kComfortableLineChars = 90;
// Of the screen, the text takes at most this share of either side, so that the box with its
// icon, buttons, borders and title bar stays on it.
constexpr int kScreenShareNumerator = 3;
constexpr int kScreenShareDenominator = 4;

// The average width of a character in the window's font, as the desktop reckons line lengths.
int AverageCharWidth(const wxWindow& window) {
    const wxString sample = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const int width = window.GetTextExtent(sample).x;
    return std::max(
        1, (width + static_cast<int>(sample.size()) / 2) / static_cast<int>(sample.size()));
}

struct LayoutRelease {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};

wxRect ScreenArea(const wxWindow& window) {
    const int index = wxDisplay::GetFromWindow(&window);
    return wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
}

// The sizer in `sizer` (or below it) that holds `wanted`, with its index there.
wxSizer* HolderOf(wxSizer& sizer, const wxSizer* wanted, std::size_t* index) {
    const wxSizerItemList& items = sizer.GetChildren();
    std::size_t position = 0;
    for (const wxSizerItem* item : items) {
        if (item->GetSizer() == wanted) {
            *index = position;
            return &sizer;
        }
        if (item->GetSizer() != nullptr) {
            if (wxSizer* holder = HolderOf(*item->GetSizer(), wanted, index)) {
                return holder;
            }
        }
        ++position;
    }
    return nullptr;
}

// A font set on a label after it was made (the message's lines of a box with an extended
// message get a larger bold one) reaches the label's text layout only once the label is shown;
// the box is sized and its lines broken before that, which would then be for the font it had.
// So the font of the label's style goes into its text layout now, as the toolkit's will later.
void TakeUpStyleFont(GtkWidget& widget) {
    GtkStyleContext* style = gtk_widget_get_style_context(&widget);
    PangoFontDescription* font = nullptr;
    gtk_style_context_get(style, gtk_style_context_get_state(style), GTK_STYLE_PROPERTY_FONT, &font,
                          nullptr);
    if (font != nullptr) {
        pango_context_set_font_description(gtk_widget_get_pango_context(&widget), font);
        pango_font_description_free(font);
    }
}

// The windows of `sizer` and of the sizers within it, made children of `parent`.
void ReparentWindows(const wxSizer& sizer, wxWindow& parent) {
    for (const wxSizerItem* item : sizer.GetChildren()) {
        if (wxWindow* window = item->GetWindow()) {
            window->Reparent(&parent);
        } else if (const wxSizer* inner = item->GetSizer()) {
            ReparentWindows(*inner, parent);
        }
    }
}

// `text` with one space in place of each of its lines that holds something, which are added to
// `lines` in their order. Empty lines stay as they are, so that the toolkit puts a line's gap
// for each where the text has it, the ones that open the text too.
wxString StandInsFor(const wxString& text, std::vector<wxString>& lines) {
    wxArrayString standIns;
    for (const wxString& line : wxSplit(text, '\n', '\0')) {
        if (!line.empty()) {
            lines.push_back(line);
        }
        standIns.push_back(line.empty() ? wxString() : wxString(" "));
    }
    return wxJoin(standIns, '\n', '\0');
}

}  // namespace

int MessageDialog::ShowModal() {
    // What the toolkit's own ShowModal does, with the box made only once. The toolkit makes a
    // label for each line of the message (and of the extended message) that holds something,
    // and lays the label's text out on one line of unbounded width as it does: for a line of
    // many tabs that takes time that grows with the square of their number, and, past some
    // tens of thousands of them, minutes of warnings. So the labels are made with a stand-in
    // for each line, and each gets its line, broken where it is too wide, once it is made.
    WX_HOOK_MODAL_DIALOG();
    const wxString message = GetMessage();
    const wxString extendedMessage = GetExtendedMessage();
    textLines_.clear();
    SetMessage(StandInsFor(message, textLines_));
    SetExtendedMessage(StandInsFor(extendedMessage, textLines_));
    DoCreateMsgdialog();
    SetMessage(message);
    SetExtendedMessage(extendedMessage);
    if (textScrolls_) {
        Fit();
        Centre(wxBOTH | wxCENTER_FRAME);
    }
    return wxDialog::ShowModal();
}

int MessageDialog::MaxTextWidth(const wxWindow& window) {
    const int comfortable = kComfortableLineChars * AverageCharWidth(window);
    const int screen =
        ScreenArea(window).GetWidth() * kScreenShareNumerator / kScreenShareDenominator;
    return std::max(1, std::min(comfortable, screen));
}

int MessageDialog::MaxTextHeight(const wxWindow& window) {
    return std::max(
        1, ScreenArea(window).GetHeight() * kScreenShareNumerator / kScreenShareDenominator);
}

void MessageDialog::AddMessageDialogDetails(wxSizer* sizer) {
    if (wxSizer* lines = WrapTextLines(*sizer)) {
        if (lines->CalcMin().y > MaxTextHeight(*this)) {
            ScrollText(*sizer, *lines);
        }
    }
    sizer->Add(TitleBarWidth(), 0);
}

int MessageDialog::TitleBarWidth() const {
    // Title bars draw the caption in a bold face, centred between up to three buttons at
    // either end; a button is about as wide as the bar is high, a line and a half of text.
    wxFont bold = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    bold.MakeBold();
    int width = 0;
    int height = 0;
    GetTextExtent(GetTitle(), &width, &height, nullptr, nullptr, &bold);
    constexpr int kButtonsAtEachEnd = 3;
    return width + 2 * kButtonsAtEachEnd * (3 * height / 2);
}

wxSizer* MessageDialog::WrapTextLines(wxSizer& top) {
    // The toolkit made one static text per line of the message that holds something, in their
    // order, all in one sizer, and then the same for the extended message in another.
    wxSizer* firstLines = nullptr;
    wxSizer* lastLines = nullptr;
    std::size_t index = 0;
    for (wxWindow* child : GetChildren()) {
        auto* line = dynamic_cast<wxStaticText*>(child);
        if (line == nullptr || index == textLines_.size()) {
            continue;
        }
        lastLines = line->GetContainingSizer();
        firstLines = firstLines != nullptr ? firstLines : lastLines;
        TakeUpStyleFont(*line->GetHandle());
        // Laid out as the line's own label lays its text out: in its font, on this screen.
        const std::unique_ptr<PangoLayout, LayoutRelease> layout(
            gtk_widget_create_pango_layout(line->GetHandle(), nullptr));
        const std::string text = ToUtf8(textLines_[index++]);
        line->SetLabelText(FromUtf8(ui::WrapText(*layout, text, MaxTextWidth(*line))));
        line->InvalidateBestSize();
        line->SetMinSize(line->GetBestSize());
    }
    if (firstLines != lastLines) {
        // The message's lines and the extended message's: the sizer that holds both.
        std::size_t place = 0;
        return HolderOf(top, firstLines, &place);
    }
    return firstLines;
}

void MessageDialog::ScrollText(wxSizer& top, wxSizer& lines) {
    std::size_t index = 0;
    wxSizer* holder = HolderOf(top, &lines, &index);
    if (holder == nullptr) {
        return;
    }
    const wxSizerItem* place = holder->GetItem(index);
    const int proportion = place->GetProportion();
    const int flags = place->GetFlag();
    const int border = place->GetBorder();
    holder->Detach(&lines);

    auto* scrolled =
        new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL);
    ReparentWindows(lines, *scrolled);
    const wxSize whole = lines.CalcMin();
    scrolled->SetSizer(&lines);
    scrolled->SetScrollRate(0, GetCharHeight());
    const int scrollBar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, scrolled);
    scrolled->SetMinSize(wxSize(whole.x + std::max(0, scrollBar), MaxTextHeight(*this)));
    scrolled->FitInside();
    holder->Insert(index, scrolled, proportion, flags, border);
    textScrolls_ = true;
}

}  // namespace ui::detail
