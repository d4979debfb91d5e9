// The scan list of the USB library: the IDs of the devices found on the simulated bus by the
// last scan, in ascending order.
// Thread-safety: all members are safe to call from any thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace maker::qsusb {

class ScanList {
public:
    // Refills the list from `busFolder`; returns the IDs that were not listed before.
    std::vector<std::uint32_t> Refill(const std::string& busFolder);
    void Clear();
    int Size() const;
    // False when there is no entry `index`.
    bool At(int index, std::uint32_t* deviceId) const;

private:
    mutable std::mutex mutex_;
    std::vector<std::uint32_t> ids_;
};

// The IDs of the device sockets in `busFolder`, ascending.
std::vector<std::uint32_t> DevicesOnBus(const std::string& busFolder);

}  // namespace maker::qsusb
