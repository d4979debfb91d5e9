// Shows a message box for real (on the display the tests run on) and reads back what the user
// sees of it: where it stands, the lines of its text as they are drawn, and whether each of them
// is whole and can be brought into view (by the box's scroll bar where the text scrolls).
#pragma once

#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/message_box.h"
#include "platform/ui/test_actions.h"
#include "platform/ui/ui_thread.h"
#include "platform/ui/window_peer.h"

namespace shown_box {

struct ShownBox {
    bool found = false;
    int answer = 0;
    wxRect box;                      // the box on the screen, title bar left aside
    wxRect screen;                   // the part of the screen that windows may take
    std::vector<std::string> lines;  // the text as drawn, line by line
    int widestLine = 0;              // in pixels
    int averageCharWidth = 1;        // of the text's font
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
        std::istringstream lines(ui::detail::ToUtf8(text->GetLabelText()));
        for (std::string line; std::getline(lines, line);) {
            shown.lines.push_back(line);
            shown.widestLine =
                std::max(shown.widestLine, text->GetTextExtent(ui::detail::FromUtf8(line)).x);
        }
        const wxString sample = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        shown.averageCharWidth = std::max(1, text->GetTextExtent(sample).x / 52);
        const std::string label = ui::detail::ToUtf8(text->GetLabelText());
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

// Shows the box, reads it while it is open, saves a picture of it to `screenshot` (when given)
// and answers it with its first button.
inline ShownBox Show(const std::string& text, const std::string& caption, UINT type,
                     const std::string& screenshot = {}) {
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
    shown.answer = MessageBox(nullptr, text, caption.c_str(), type);
    return shown;
}

// `text` without its spaces and line breaks: what must be seen of it, in order.
inline std::string Printed(const std::string& text) {
    std::string printed;
    for (const char c : text) {
        if (c != ' ' && c != '\n' && c != '\r') {
            printed += c;
        }
    }
    return printed;
}

inline std::string Printed(const std::vector<std::string>& lines) {
    std::string printed;
    for (const std::string& line : lines) {
        printed += Printed(line);
    }
    return printed;
}

}  // namespace shown_box
