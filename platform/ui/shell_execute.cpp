#include "platform/ui/shell_execute.h"

#include <mutex>

#include "platform/ui/test_hooks.h"

namespace {

constexpr INT_PTR kSucceeded = 42;
constexpr INT_PTR kNoAssociation = 31;

struct HandlerSlot {
    std::mutex mutex;
    ui::ShellOpenHandler handler;
};

HandlerSlot& Slot() {
    static HandlerSlot slot;
    return slot;
}

}  // namespace

namespace ui {

void SetShellOpenHandler(ShellOpenHandler handler) {
    std::lock_guard lock(Slot().mutex);
    Slot().handler = std::move(handler);
}

}  // namespace ui

INT_PTR ShellExecute(HWND owner, const std::string& verb, const std::string& file,
                     const std::string&, const std::string&, int) {
    if (auto* recorder = ui::testing::detail::ActiveShellRecorder()) {
        recorder->Record(ui::testing::ShellCall{owner, verb, file});
        return kSucceeded;
    }
    ui::ShellOpenHandler handler;
    {
        std::lock_guard lock(Slot().mutex);
        handler = Slot().handler;
    }
    if (verb != "open" || !handler) {
        return kNoAssociation;
    }
    return handler(file) ? kSucceeded : kNoAssociation;
}
