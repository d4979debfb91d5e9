// Reader profiles of the simulated reader: for each reader type the configuration memory
// (block size, EEPROM and RAM block counts, and where the type keeps its RF regulation there),
// the reader-information pages it has and the devices on its bus. These are test fixtures kept
// as data tables.
// Thread-safety: pure functions over constant tables.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace sim {

struct PeripheralDevice {
    std::uint8_t deviceType = 0;  // 1 people counter, 2 external I/O, 3 LED controller, 4 HWN
    std::uint8_t busAddress = 0;
};

// One byte of a configuration block.
struct ConfigPlace {
    std::uint16_t block = 0;
    std::uint16_t offset = 0;
};

struct ReaderProfile {
    std::uint32_t type = 0;
    std::uint16_t blockSize = 16;
    std::uint16_t eepromBlocks = 64;
    std::uint16_t ramBlocks = 64;
    // The byte that holds the RF regulation (1 EU, 2 FCC) in both copies of the configuration,
    // where the type keeps it there.
    std::optional<ConfigPlace> regulation;
    std::vector<std::uint8_t> pages;  // reader-information pages, ascending
    std::vector<PeripheralDevice> devices;
};

// The profile of a known reader type, or nothing.
std::optional<ReaderProfile> ProfileOfType(std::uint32_t type);

// Every reader type that has a profile, ascending.
std::vector<std::uint32_t> SimulatedReaderTypes();

}  // namespace sim
