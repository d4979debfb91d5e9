#include "platform/ui/window_table.h"

#include <wx/timer.h>
#include <wx/window.h>

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/never_destroyed.h"
#include "platform/ui/ui_thread.h"
#include "platform/ui/window.h"
#include "platform/ui/window_peer.h"

namespace ui::detail {
namespace {

struct Table {
    std::unordered_map<HWND, std::unique_ptr<WindowRecord>> records;  // UI thread only
    std::unordered_map<const wxWindow*, HWND> byWxWindow;             // UI thread only
    std::mutex liveMutex;
    std::unordered_set<HWND> live;  // guarded by liveMutex
    std::uintptr_t nextHandle = 0x100;
};

// Never destroyed: a worker may still ask whether a window lives (PostMessage) while exit()
// destroys the static objects.
Table& TheTable() {
    static platform::NeverDestroyed<Table> table;
    return table.Get();
}

}  // namespace

WindowRecord::WindowRecord() = default;
WindowRecord::~WindowRecord() = default;

HWND RegisterWindow(std::unique_ptr<WindowRecord> record) {
    Table& table = TheTable();
    // Handles count upwards and are never reused, so a stale handle never finds another
    // window.
    const HWND handle = reinterpret_cast<HWND>(table.nextHandle);
    table.nextHandle += 4;
    record->handle = handle;
    if (record->window != nullptr) {
        table.byWxWindow[record->window] = handle;
    }
    {
        std::lock_guard lock(table.liveMutex);
        table.live.insert(handle);
    }
    table.records.emplace(handle, std::move(record));
    return handle;
}

void UnregisterWindow(HWND handle) {
    Table& table = TheTable();
    {
        std::lock_guard lock(table.liveMutex);
        table.live.erase(handle);
    }
    const auto found = table.records.find(handle);
    if (found == table.records.end()) {
        return;
    }
    // Take the record out first: freeing it may run destructors that look at the table.
    std::unique_ptr<WindowRecord> record = std::move(found->second);
    table.records.erase(found);
    if (record->window != nullptr) {
        table.byWxWindow.erase(record->window);
    }
    for (auto& [id, timer] : record->timers) {
        timer->Stop();
    }
    // The window may be going away from inside one of its own timer notifications: free
    // the timers only once the UI thread is back in its event loop.
    auto timers = std::make_shared<decltype(record->timers)>(std::move(record->timers));
    ui::Post([timers] {});
}

WindowRecord* FindWindow(HWND handle) {
    if (handle == nullptr) {
        return nullptr;
    }
    Table& table = TheTable();
    const auto found = table.records.find(handle);
    return found == table.records.end() ? nullptr : found->second.get();
}

HWND HandleOfWxWindow(const wxWindow* window) {
    Table& table = TheTable();
    const auto found = table.byWxWindow.find(window);
    return found == table.byWxWindow.end() ? nullptr : found->second;
}

bool IsLiveWindow(HWND handle) {
    if (handle == nullptr) {
        return false;
    }
    Table& table = TheTable();
    std::lock_guard lock(table.liveMutex);
    return table.live.count(handle) != 0;
}

LRESULT Deliver(HWND handle, const Message& message) {
    WindowRecord* record = FindWindow(handle);
    if (record == nullptr || record->object == nullptr) {
        return 0;
    }
    return record->object->WindowProc(message.message, message.wParam, message.lParam);
}

}  // namespace ui::detail
