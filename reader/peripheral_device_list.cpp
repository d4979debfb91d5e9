// Keeping the reader's peripheral devices in line with the list of reader-information page
// 0x61.

#include <algorithm>
#include <vector>

#include "reader/peripheral_device_kinds.h"
#include "reader/qsdm_vrx_reader.h"

// Device types 1 and 4 both make a people counter, type 4 on bus kind 1 and type 1 on the default
// bus kind 2. Types outside 1 to 4 give null, so no device is kept for them.
std::unique_ptr<QsdmVrxPeripheralDevice> MakePeripheralDevice(QSDM_VRXReader* reader,
                                                              std::uint8_t deviceType,
                                                              std::uint8_t busAddress) {
    switch (deviceType) {
        case 1:
            return std::make_unique<QsdmVrxPeopleCounter>(reader, busAddress);
        case 2:
            return std::make_unique<QsdmVrxExternalIO>(reader, busAddress);
        case 3:
            return std::make_unique<QsdmVrxLedController>(reader, busAddress);
        case 4:
            return std::make_unique<QsdmVrxPeopleCounter>(reader, busAddress, 1, 4);
        default:
            return nullptr;
    }
}

void QSDM_VRXReader::CreatePeripheralDevices() {
    const std::uint8_t* list = readerInfo_.peripheralDeviceList;
    // list[0] is the entry count, capped at kMaxPeripheralDevices; pair i is the type at list[1 +
    // 2i] and the address at list[2 + 2i].
    const int count = std::min<int>(list[0], ReaderInfo::kMaxPeripheralDevices);
    struct Pair {
        std::uint8_t deviceType;
        std::uint8_t busAddress;
    };
    std::vector<Pair> pairs;
    for (int i = 0; i < count; ++i) {
        pairs.push_back({list[1 + 2 * i], list[2 + 2 * i]});
    }

    // Devices at addresses that are no longer listed are destroyed first.
    std::erase_if(peripheralDevices_, [&](const auto& device) {
        return std::ranges::none_of(
            pairs, [&](const Pair& pair) { return pair.busAddress == device.first; });
    });
    // A device whose address and type both still match is kept with its blocks and last results. A
    // changed type replaces it, and an unknown type only removes it. For example, the list 2, 1,
    // 5, 3, 7 keeps or makes a type-1 device at address 5 and a type-3 device at 7.
    for (const Pair& pair : pairs) {
        const auto present = peripheralDevices_.find(pair.busAddress);
        if (present != peripheralDevices_.end()) {
            if (present->second->GetDeviceType() == pair.deviceType) {
                continue;
            }
            peripheralDevices_.erase(present);
        }
        if (auto device = MakePeripheralDevice(this, pair.deviceType, pair.busAddress)) {
            peripheralDevices_.emplace(pair.busAddress, std::move(device));
        }
    }
}
