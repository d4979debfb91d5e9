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
                     const std::string&, const std::string&, int, std::function<void()> notShown) {
    if (auto* recorder = ui::testing::detail::ActiveShellRecorder()) {
        recorder->Record(ui::testing::ShellCall{owner, verb, file});
        return kSucceeded;
    }
    if (verb != "open") {
        return kNoAssociation;
    }
    const auto ended = [owner, notShown = std::move(notShown)](bool shown) {
        if (shown || !notShown) {
            return;
        }
        ui::Post([owner, notShown] {
            if (owner == nullptr || IsWindow(owner)) {
                notShown();
            }
        });
    };
    return platform::ShellOpen(file, ended) ? kSucceeded : kNoAssociation;
}
