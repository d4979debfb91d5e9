// Shows a message box for real (on the display the tests run on) and reads back what the user
// sees of it: where it stands, the lines of its text as they are drawn, the direction each reads
// in, and whether each of them is whole and can be brought into view (by the box's scroll bar
// where the text scrolls).
#pragma once

#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/message_box.h"
#include "platform/ui/message_dialog.h"
#include "platform/ui/test_actions.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/ui_thread.h"
#include "platform/ui/window_peer.h"

namespace shown_box {

struct ShownBox {
    bool found = false;
    int answer = 0;
    wxRect box;                      // the box on the screen, title bar left aside
    wxRect screen;                   // the part of the screen that windows may take
    std::vector<std::string> lines;  // the text as drawn, line by line
    std::vector<int> labelTops;      // for each label of the text: TopInBox
    std::vector<bool> rightToLeft;   // for each line as the toolkit laid it out: read right to left
    int widestLine = 0;              // in pixels
    int averageCharWidth = 1;        // of the text's font
    int widestLineChars = 0;         // in average characters of its own label's font
    bool scrolls = false;            // the text lies in a window that scrolls
    std::string hidden;              // what of the text cannot be seen, when anything
};

// The message box that is open with this caption.
inline wxDialog* OpenBox(const std::string& caption) {
    for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(window);
        if (dialog != nullptr && dialog->IsModal() && dialog->IsShownOnScreen() &&
            ui::detail::ToUtf8(dialog->GetTitle()) == caption) {
            return dialog;
        }
    }
    return nullptr;
}

// How far below the top of its box's inside a window of the box stands, in pixels.
inline int TopInBox(wxWindow& window) {
    return wxGetTopLevelParent(&window)->ScreenToClient(window.GetScreenPosition()).y;
}

inline void ReadLines(wxWindow& parent, ShownBox& shown) {
    for (wxWindow* child : parent.GetChildren()) {
        if (auto* scrolled = dynamic_cast<wxScrolledWindow*>(child)) {
            shown.scrolls = true;
            ReadLines(*scrolled, shown);
            continue;
        }
        auto* text = dynamic_cast<wxStaticText*>(child);
        if (text == nullptr) {
            continue;
        }
        const std::vector<bool> rightToLeft = ui::testing::LinesReadRightToLeft(*text);
        shown.rightToLeft.insert(shown.rightToLeft.end(), rightToLeft.begin(), rightToLeft.end());
        const wxString sample = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        shown.averageCharWidth = std::max(1, text->GetTextExtent(sample).x / 52);
        std::istringstream lines(ui::detail::ToUtf8(text->GetLabelText()));
        for (std::string line; std::getline(lines, line);) {
            shown.lines.push_back(line);
            const int width = text->GetTextExtent(ui::detail::FromUtf8(line)).x;
            shown.widestLine = std::max(shown.widestLine, width);
            shown.widestLineChars =
                std::max(shown.widestLineChars,
                         (width + shown.averageCharWidth - 1) / shown.averageCharWidth);
        }
        const std::string label = ui::detail::ToUtf8(text->GetLabelText());
        shown.labelTops.push_back(TopInBox(*text));
        // Drawn whole: as large as its text needs.
        if (text->GetSize().x < text->GetBestSize().x ||
            text->GetSize().y < text->GetBestSize().y) {
            shown.hidden += "cut: " + label + "\n";
        }
        // Within what its window shows, or, in a window that scrolls, brought into view.
        auto* scrolled = dynamic_cast<wxScrolledWindow*>(&parent);
        if (scrolled != nullptr) {
            int unit = 1;
            scrolled->GetScrollPixelsPerUnit(nullptr, &unit);
            const wxPoint at = scrolled->CalcUnscrolledPosition(text->GetPosition());
            scrolled->Scroll(0, at.y / std::max(1, unit));
        }
        wxRect inView = parent.GetClientRect();
        inView.SetPosition(parent.ClientToScreen(inView.GetPosition()));
        if (!inView.Contains(text->GetScreenRect())) {
            shown.hidden += "out of view: " + label + "\n";
        }
    }
}

// Opens the box with `open`, reads it while it is open, saves a picture of it to `screenshot`
// (when given) and answers it with its first button.
inline ShownBox ShowWith(const std::string& caption, const std::string& screenshot,
                         const std::function<int()>& open) {
    const ui::testing::ModalsShownForReal real;
    ShownBox shown;
    ui::Post([&] {
        wxDialog* dialog = nullptr;
        if (!ui::testing::PumpUntil([&] { return (dialog = OpenBox(caption)) != nullptr; })) {
            return;
        }
        shown.found = true;
        ui::testing::PumpFor(std::chrono::milliseconds(200));  // let it paint
        if (!screenshot.empty()) {
            ui::testing::SaveScreenshot(*dialog, screenshot);
        }
        shown.box = dialog->GetScreenRect();
        const int display = wxDisplay::GetFromWindow(dialog);
        shown.screen =
            wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
        ReadLines(*dialog, shown);
        dialog->EndModal(wxID_OK);
    });
    shown.answer = open();
    return shown;
}

// The message box as the program shows it.
inline ShownBox Show(const std::string& text, const std::string& caption, UINT type,
                     const std::string& screenshot = {}) {
    return ShowWith(caption, screenshot,
                    [&] { return MessageBox(nullptr, text, caption.c_str(), type); });
}

// The box made directly, with the toolkit's `style` and an extended message below the text
// (none when empty), which no box of the program has; answers IDOK for its first button.
inline ShownBox ShowDirectly(const std::string& text, const std::string& extendedMessage,
                             const std::string& caption, long style,
                             const std::string& screenshot = {}) {
    return ShowWith(caption, screenshot, [&] {
        ui::detail::MessageDialog dialog(nullptr, ui::detail::FromUtf8(text),
                                         ui::detail::FromUtf8(caption), style);
        dialog.SetExtendedMessage(ui::detail::FromUtf8(extendedMessage));
        return dialog.ShowModal() == wxID_OK ? IDOK : IDCANCEL;
    });
}

// The same box with an OK button: shown while a test script of answers stands in for the
// program's message boxes (as the wizard's tests keep one).
inline ShownBox ShowPastScript(const std::string& text, const std::string& caption,
                               const std::string& screenshot = {}) {
    return ShowDirectly(text, {}, caption, wxOK, screenshot);
}

// `text` without its spaces, line breaks and direction marks: what must be seen of it, in
// order.
inline std::string Printed(const std::string& text) {
    std::string printed;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text.compare(at, 3, "\u200E") == 0 || text.compare(at, 3, "\u200F") == 0) {
            at += 2;
        } else if (text[at] != ' ' && text[at] != '\n' && text[at] != '\r') {
            printed += text[at];
        }
    }
    return printed;
}
// `part` `times` over: a long name for a message to hold.
inline std::string Repeated(const std::string& part, int times) {
    std::string repeated;
    for (int time = 0; time < times; ++time) {
        repeated += part;
    }
    return repeated;
}

inline std::string Printed(const std::vector<std::string>& lines) {
    std::string printed;
    for (const std::string& line : lines) {
        printed += Printed(line);
    }
    return printed;
}

}  // namespace shown_box
