// After a reset a USB reader leaves the bus and comes back under the same device ID; the
// commands that follow need it back.

#include "platform/clock.h"
#include "reader/port_functions.h"
#include "reader/qs_api.h"
#include "reader/qsdm_vrx_reader.h"

namespace {

// The reader is gone for at least this long after a reset.
constexpr std::uint32_t kFirstWaitMs = 1000;
constexpr std::uint32_t kSecondWaitMs = 500;
// Then it is asked for this often, this far apart.
constexpr int kPresenceChecks = 20;
constexpr std::uint32_t kPresencePollMs = 500;

}  // namespace

void QSDM_VRXReader::WaitAfterReset() {
    const int port = GetPortHandle();
    if (port <= 0 || (port & QS_HANDLE_USB_BIT) == 0) {
        return;
    }
    const auto isDevicePresent = FindPortFunction<port_entry::UsbIsDevicePresent>(*this);
    if (isDevicePresent == nullptr) {
        return;
    }
    platform::Sleep(kFirstWaitMs);
    platform::Sleep(kSecondWaitMs);
    for (int check = 0; check < kPresenceChecks; ++check) {
        if (isDevicePresent(port) != 0) {
            return;
        }
        platform::Sleep(kPresencePollMs);
    }
}
