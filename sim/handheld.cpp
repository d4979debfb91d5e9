/*
 * Handheld extras: a button that presses itself a set delay after its first clear poll, a CPU
 * reset that keeps TCP/IP and USB on handhelds, and the TBJ71 checks for keeping ports at loader
 * start and serving the WLAN target.
 */
#include "sim/handheld.h"

#include "sim/flash_codes.h"

namespace sim {
namespace {

constexpr std::uint32_t kTbj71 = 64;

}  // namespace

bool ReaderButton::Poll() {
    if (pressed_ || !pressAfterMs_) {
        return pressed_;
    }
    const auto now = std::chrono::steady_clock::now();
    // The first clear poll only starts the clock; with a 500 ms delay, a poll at 600 ms then
    // reports pressed, and it stays pressed until Release.
    if (!firstClearPoll_) {
        firstClearPoll_ = now;
        return false;
    }
    pressed_ = now - *firstClearPoll_ >= std::chrono::milliseconds(*pressAfterMs_);
    return pressed_;
}

void ReaderButton::Release() {
    pressed_ = false;
    // Forgetting the first poll makes the delay count again from the next poll.
    firstClearPoll_.reset();
}

bool IsHandheldType(std::uint32_t readerType) {
    return readerType == 62 || readerType == 63 || readerType == kTbj71;
}

Outage CpuResetOutage(const SimOptions& options) {
    Outage outage = Outage::Reboot(options.rebootMs);
    if (IsHandheldType(options.readerType)) {
        outage.tcp = false;
        outage.usb = false;
    }
    return outage;
}

bool KeepsPortsOnLoaderStart(const SimOptions& options) {
    if (options.readerType != kTbj71) {
        return false;
    }
    const FirmwareVersion& firmware = options.firmware;
    // 0.11.1 and 1.0.0 count as new, 0.11.0 does not.
    const bool newFirmware =
        firmware[0] > 0 || firmware[1] > 11 || (firmware[1] == 11 && firmware[2] > 0);
    const bool newBootloader =
        options.bootloader[0] > 2 || (options.bootloader[0] == 2 && options.bootloader[1] > 3);
    constexpr std::uint32_t kLargeFlashKb = 1024;
    return newFirmware && newBootloader && options.flashKb >= kLargeFlashKb;
}

bool ServesExtraTarget(std::uint32_t readerType, std::uint8_t target) {
    return readerType == kTbj71 && target == kTargetWlan;
}

}  // namespace sim
