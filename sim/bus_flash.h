// The flash loaders of the devices on the simulated reader's bus. Each device has a loader of
// its own behind the piggyback command 0x9F: a tunnelled 0x55 starts it, and its frames
// (control byte 0x0F, target 0x03) follow the rules of the reader's RF-controller loader. A
// device's reset answers and then takes the device away for SimOptions::busRebootMs; until it
// is back, every frame for it goes unanswered (the reader answers 0x9F with status 0x86), the
// presence poll 0x77 too. Complete images are captured per device as "<class>@<address>.bin"
// (hbn, io, ledc, hwn), with the numbered copies of the capture folder.
//
// Bus faults: a device that never comes back after its reset, and a device whose frames the
// reader refuses (0x9F answered with a status). Flash faults aimed at a device's address go to
// that device's loader.
//
// Thread-safety: none; the simulator's lock guards it.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "sim/flash_loader.h"
#include "sim/reader_profile.h"
#include "sim/sim_options.h"

namespace sim {

// What the reader makes of a frame for a device: the 0x9F status, and with status 0 the
// device's answer frame.
struct BusAnswer {
    std::uint8_t status = 0;
    std::vector<std::uint8_t> frame;
};

class BusFlash {
public:
    BusFlash(const SimOptions& options, const std::vector<PeripheralDevice>& devices);

    // The reader's handling of `innerFrame` when it is for a device's loader, its reboot or its
    // presence poll; nothing for the other requests (and frames for no device).
    std::optional<BusAnswer> Handle(std::span<const std::uint8_t> innerFrame);

    // The loader of the device at `address`; null when there is no such device.
    FlashLoader* Loader(std::uint8_t address);

private:
    struct Device {
        PeripheralDevice info;
        std::unique_ptr<FlashLoader> loader;
        std::chrono::steady_clock::time_point goneUntil{};
        bool gone = false;
    };

    SimOptions options_;
    std::map<std::uint8_t, Device> devices_;
};

}  // namespace sim
