#include "platform/ui/toolkit_faults.h"

#include <wx/debug.h>
#include <wx/log.h>

#include <utility>

#include "platform/never_destroyed.h"
#include "platform/ui/report_slot.h"
#include "platform/ui/shown_text.h"

namespace {

// Never destroyed: the toolkit may still assert or log while the process ends.
ui::detail::ReportSlot& Faults() {
    static platform::NeverDestroyed<ui::detail::ReportSlot> faults;
    return faults.Get();
}

void ReportAssertion(const wxString& file, int line, const wxString& function,
                     const wxString& condition, const wxString& message) {
    // The toolkit hands the condition over as it was written, quotes and all.
    std::string fault = "toolkit assertion failed in " + ui::detail::ToUtf8(function) + " (" +
                        ui::detail::ToUtf8(file) + ":" + std::to_string(line) +
                        "): " + ui::detail::ToUtf8(condition);
    if (!message.empty()) {
        fault += ": " + ui::detail::ToUtf8(message);
    }
    Faults().Report(fault);
}

// The toolkit's log: errors and warnings are reported, the rest goes where wxLogStderr puts it.
class ReportingLog : public wxLogStderr {
protected:
    void DoLogRecord(wxLogLevel level, const wxString& message,
                     const wxLogRecordInfo& info) override {
        if (level > wxLOG_Warning) {
            wxLogStderr::DoLogRecord(level, message, info);
            return;
        }
        Faults().Report(
            std::string(level == wxLOG_Warning ? "toolkit warning: " : "toolkit error: ") +
            ui::detail::ToUtf8(message));
    }
};

// The toolkit deletes its log as it ends.
void InstallReportingLog() {
    delete wxLog::SetActiveTarget(new ReportingLog);
}

}  // namespace

namespace ui::testing {

void ReportToolkitFaults(std::function<void(const std::string& fault)> report) {
    Faults().Set(std::move(report));
    wxSetAssertHandler(ReportAssertion);
    InstallReportingLog();
}

}  // namespace ui::testing

namespace ui::detail {

void KeepReportingToolkitLog() {
    if (Faults().IsSet()) {
        InstallReportingLog();
    }
}

}  // namespace ui::detail
