#include "platform/ui/shell_execute.h"

#include "platform/shell.h"
#include "platform/ui/test_hooks.h"

namespace {

constexpr INT_PTR kSucceeded = 42;
constexpr INT_PTR kNoAssociation = 31;

}  // namespace

INT_PTR ShellExecute(HWND owner, const std::string& verb, const std::string& file,
                     const std::string&, const std::string&, int) {
    if (auto* recorder = ui::testing::detail::ActiveShellRecorder()) {
        recorder->Record(ui::testing::ShellCall{owner, verb, file});
        return kSucceeded;
    }
    if (verb != "open") {
        return kNoAssociation;
    }
    return platform::ShellOpen(file) ? kSucceeded : kNoAssociation;
}
