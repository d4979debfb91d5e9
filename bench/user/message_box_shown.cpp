// vorn-bench-message-box ours|toolkit word|tabs COUNT: shows one message box and prints, in
// seconds, how long it took from the call until the box stood on the screen; then ends it.
// Its text:
//   word   a single word of COUNT letters, too long for any line (as a deep path can be);
//   tabs   "Error -412", COUNT tabs and a second line, the tabs far wider than the box.
// The box:
//   ours     the program's message box, which breaks the word into lines and scrolls them, and
//            leaves out the white space that would widen the box;
//   toolkit  the toolkit's own box with the text as ours shows it (the word already broken
//            into lines of 90 letters, the line without its tabs), so that it has the lines to
//            show without breaking or measuring anything.
// Needs a display; exits with 1 when none can be opened or no box appeared.
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>

// The generic dialog's header needs the base class first.
#include <wx/generic/msgdlgg.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ui/app.h"
#include "platform/ui/message_box.h"
#include "platform/ui/test_actions.h"
#include "platform/ui/ui_thread.h"
#include "platform/ui/window_peer.h"

namespace {

constexpr char kCaption[] = "Message box benchmark";
constexpr std::size_t kToolkitLineLetters = 90;

using Clock = std::chrono::steady_clock;

wxDialog* ShownBox() {
    for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(window);
        if (dialog != nullptr && dialog->IsModal() && dialog->IsShownOnScreen()) {
            return dialog;
        }
    }
    return nullptr;
}

// Once the box is on the screen and painted: notes the time and ends the box.
void TimeTheBox(Clock::time_point* shownAt) {
    ui::Post([shownAt] {
        wxDialog* dialog = nullptr;
        if (ui::testing::PumpUntil([&] { return (dialog = ShownBox()) != nullptr; },
                                   std::chrono::seconds(60))) {
            dialog->Update();
            *shownAt = Clock::now();
            dialog->EndModal(wxID_OK);
        }
    });
}

std::string Word(std::size_t letters) {
    std::string word;
    for (std::size_t index = 0; index < letters; ++index) {
        word += static_cast<char>('a' + index % 26);
    }
    return word;
}

std::string InLines(const std::string& word) {
    std::string lines;
    for (std::size_t start = 0; start < word.size(); start += kToolkitLineLetters) {
        lines += (start > 0 ? "\n" : "") + word.substr(start, kToolkitLineLetters);
    }
    return lines;
}

constexpr char kTabbedLine[] = "Error -412";
constexpr char kSecondLine[] = "The reader did not answer.";

}  // namespace

int main(int argc, char** argv) {
    const std::string kind = argc == 4 ? argv[1] : "";
    const std::string text = argc == 4 ? argv[2] : "";
    if ((kind != "ours" && kind != "toolkit") || (text != "word" && text != "tabs")) {
        std::fputs("usage: vorn-bench-message-box ours|toolkit word|tabs COUNT\n", stderr);
        return 2;
    }
    const std::size_t count = std::strtoul(argv[3], nullptr, 10);
    std::string message;
    if (text == "word") {
        message = kind == "ours" ? Word(count) : InLines(Word(count));
    } else {
        message = std::string(kTabbedLine) + (kind == "ours" ? std::string(count, '\t') : "") +
                  "\n" + kSecondLine;
    }
    // The toolkit's standard dialogs keep their state in the desktop's settings store, which
    // a bench machine may lack.
    setenv("GSETTINGS_BACKEND", "memory", 0);
    if (!ui::StartFramework(argc, argv)) {
        std::fputs("no display\n", stderr);
        return 1;
    }
    Clock::time_point shownAt{};
    const Clock::time_point start = Clock::now();
    TimeTheBox(&shownAt);
    if (kind == "ours") {
        MessageBox(nullptr, message, kCaption, MB_OK);
    } else {
        wxGenericMessageDialog box(nullptr, ui::detail::FromUtf8(message), kCaption, wxOK);
        box.ShowModal();
    }
    ui::StopFramework();
    if (shownAt == Clock::time_point{}) {
        std::fputs("no box appeared\n", stderr);
        return 1;
    }
    std::printf("%.6f\n", std::chrono::duration<double>(shownAt - start).count());
    return 0;
}
