/*
 * Lists the device sockets in the bus folder and keeps the last list under a mutex. Because both
 * the new list and the old one are sorted, Refill can diff them to find the IDs that arrived.
 */
#include "maker/qsusb/usb_scan.h"

#include <algorithm>
#include <filesystem>

#include "maker/common/usb_bus.h"

namespace maker::qsusb {

std::vector<std::uint32_t> DevicesOnBus(const std::string& busFolder) {
    std::vector<std::uint32_t> ids;
    // A folder that fails the check yields an empty list, the same as a bus with no devices.
    if (!IsPrivateFolder(busFolder)) {
        return ids;
    }
    std::error_code error;
    // The error_code overloads make an unreadable folder or entry end or skip the walk instead of
    // throwing.
    for (const auto& entry : std::filesystem::directory_iterator(busFolder, error)) {
        const auto id = ParseUsbDeviceName(entry.path().filename().string());
        if (id && entry.is_socket(error)) {
            ids.push_back(*id);
        }
    }
    // Sorting keeps the scan list ascending, as Refill's set_difference needs.
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<std::uint32_t> ScanList::Refill(const std::string& busFolder) {
    // The folder is read before the lock is taken, so other calls on the list wait only for the
    // swap.
    std::vector<std::uint32_t> found = DevicesOnBus(busFolder);
    std::vector<std::uint32_t> arrived;
    std::lock_guard lock(mutex_);
    // For example, with {3,5} listed and {3,7} found, `arrived` is {7}. After Clear, every ID
    // found counts as arrived again.
    std::set_difference(found.begin(), found.end(), ids_.begin(), ids_.end(),
                        std::back_inserter(arrived));
    ids_ = std::move(found);
    return arrived;
}

void ScanList::Clear() {
    std::lock_guard lock(mutex_);
    ids_.clear();
}

int ScanList::Size() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(ids_.size());
}

bool ScanList::At(int index, std::uint32_t* deviceId) const {
    std::lock_guard lock(mutex_);
    if (index < 0 || static_cast<std::size_t>(index) >= ids_.size()) {
        return false;
    }
    *deviceId = ids_[static_cast<std::size_t>(index)];
    return true;
}

}  // namespace maker::qsusb
