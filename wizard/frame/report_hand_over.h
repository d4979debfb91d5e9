// The hand-over through which a worker thread gives the UI thread one report: the worker
// sends a private message to a page, which handles it on the UI thread and then sets an
// event; the worker waits for that event a limited time, so that a page that does not
// confirm never stops the worker for good, and resets it for the next report. The update
// worker's progress reports and the folder scan's found files both travel this way.
//
// Thread-safety: called on the worker thread; the send is handed to the UI thread.
#pragma once

#include <cstdint>

#include "platform/event.h"
#include "platform/ui/win_types.h"

// How long a worker waits at most for a page to confirm a report.
inline constexpr std::uint32_t kReportConfirmMilliseconds = 3000;

// Sends the message to `page` (nothing when the page has no window), then waits at most
// `confirmMilliseconds` for `confirmed` and resets it.
void SendReportAndAwaitConfirmation(HWND page, UINT message, WPARAM wParam, LPARAM lParam,
                                    platform::Event& confirmed,
                                    std::uint32_t confirmMilliseconds = kReportConfirmMilliseconds);
