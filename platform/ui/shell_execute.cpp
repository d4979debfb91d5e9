#include "platform/ui/shell_execute.h"

#include "platform/shell.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/ui_thread.h"
#include "platform/ui/window.h"

namespace {

constexpr INT_PTR kSucceeded = 42;
constexpr INT_PTR kNoAssociation = 31;

}  // namespace

INT_PTR ShellExecute(HWND owner, const std::string& verb, const std::string& file,
                     const std::string&, const std::string&, int,
                     std::function<void(bool shown)> ended) {
    if (auto* recorder = ui::testing::detail::ActiveShellRecorder()) {
        recorder->Record(ui::testing::ShellCall{owner, verb, file});
        return kSucceeded;
    }
    if (verb != "open") {
        return kNoAssociation;
    }
    // Runs on the opener's own thread, which no one waits for: it may end while the program
    // exits, and only hands the verdict to the UI queue (which outlives it).
    const auto tell = [owner, ended = std::move(ended)](bool shown) {
        if (!ended) {
            return;
        }
        ui::Post([owner, ended, shown] {
            if (owner == nullptr || IsWindow(owner)) {
                ended(shown);
            }
        });
    };
    return platform::ShellOpen(file, tell) ? kSucceeded : kNoAssociation;
}
