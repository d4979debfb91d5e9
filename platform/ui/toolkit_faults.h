// For programs that tests run: the toolkit's own word of a fault turned from a box into a report.
// wx shows a box that waits for a click when one of its assertions fails (a call made in a state
// that it does not take) and when it logs an error or a warning; a test that met one would wait
// in it until it was killed. Thread-safe: a report may come on any thread.
#pragma once

#include <functional>
#include <string>

namespace ui::testing {

// From the call on, for the rest of the process, hands every failed assertion of the toolkit and
// every error and warning that it logs to `report`, with its text, in place of its box; the
// program goes on as after the box's "Continue". The toolkit's other log messages go to the
// error output. A later call replaces `report`.
// The call may come before the framework starts or after.
void ReportToolkitFaults(std::function<void(const std::string& fault)> report);

}  // namespace ui::testing

namespace ui::detail {

// Called by the framework's start once the toolkit has made its own log, which replaces any
// other: where faults are to be reported, the reporting log takes its place again.
void KeepReportingToolkitLog();

}  // namespace ui::detail
