// Where a test program says how it wants to hear of something that would otherwise wait for a
// click: one report function, set by any thread and called by any thread. Thread-safe; the
// function runs outside the lock, so that it may itself report, fail a test or end the process.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <utility>

namespace ui::detail {

class ReportSlot {
public:
    void Set(std::function<void(const std::string&)> report) {
        std::lock_guard<std::mutex> lock(mutex_);
        report_ = std::move(report);
    }
    bool IsSet() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<bool>(report_);
    }
    // Hands `text` to the report function; false where none is set.
    bool Report(const std::string& text) const {
        std::function<void(const std::string&)> report;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            report = report_;
        }
        if (!report) {
            return false;
        }
        report(text);
        return true;
    }

private:
    mutable std::mutex mutex_;
    std::function<void(const std::string&)> report_;
};

}  // namespace ui::detail
