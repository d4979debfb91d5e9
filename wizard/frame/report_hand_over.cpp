/*
 * Sends a report to the page's window, then waits at most the given milliseconds for the
 * confirmation event and resets it, confirmed or not.
 */
#include "wizard/frame/report_hand_over.h"

#include "platform/clock.h"
#include "platform/ui/window.h"

void SendReportAndAwaitConfirmation(HWND page, UINT message, WPARAM wParam, LPARAM lParam,
                                    platform::Event& confirmed, std::uint32_t confirmMilliseconds) {
    if (page == nullptr) {
        return;
    }
    SendMessage(page, message, wParam, lParam);
    platform::Sleep(0);
    confirmed.Wait(confirmMilliseconds);
    confirmed.Reset();
}
