/*
 * Keeps an EEPROM array and a RAM array, each cut into blocks of blockSize - 2 data bytes, so a
 * block size of 16 gives 14-byte blocks. Block, Write and ResetBlock index without checking the
 * block number, and Has tells whether a block fits. EEPROM writes mirror into RAM, SaveToEeprom
 * copies RAM into EEPROM, and ReloadRam copies EEPROM over RAM.
 */
#include "sim/config_memory.h"

#include <algorithm>

namespace sim {

ConfigMemory::ConfigMemory(std::size_t blockSize, std::size_t eepromBlocks, std::size_t ramBlocks)
    : dataSize_(blockSize - 2),
      eeprom_(eepromBlocks * (blockSize - 2)),
      ram_(ramBlocks * (blockSize - 2)) {}

// A block exists only if it fits whole: with 14-byte blocks and 28 RAM bytes, block 1 ends at 28
// and exists, while block 2 would end at 42 and does not.
bool ConfigMemory::Has(bool eeprom, std::size_t block) const {
    return (block + 1) * dataSize_ <= Copy(eeprom).size();
}

std::span<const std::uint8_t> ConfigMemory::Block(bool eeprom, std::size_t block) const {
    return std::span<const std::uint8_t>(Copy(eeprom)).subspan(block * dataSize_, dataSize_);
}

void ConfigMemory::Write(bool eeprom, std::size_t block, std::span<const std::uint8_t> data) {
    // Data longer than a block is cut to it; shorter data leaves the block's remaining bytes as
    // they were.
    const std::size_t count = std::min(data.size(), dataSize_);
    std::copy_n(data.begin(), count, Copy(eeprom).begin() + block * dataSize_);
    if (eeprom && Has(false, block)) {
        std::copy_n(data.begin(), count, ram_.begin() + block * dataSize_);
    }
}

void ConfigMemory::SaveToEeprom(std::size_t block) {
    // Nothing happens when either copy lacks the block.
    if (Has(true, block) && Has(false, block)) {
        std::copy_n(ram_.begin() + block * dataSize_, dataSize_,
                    eeprom_.begin() + block * dataSize_);
    }
}

void ConfigMemory::ResetBlock(bool eeprom, std::size_t block) {
    std::fill_n(Copy(eeprom).begin() + block * dataSize_, dataSize_, 0);
}

void ConfigMemory::Preset(std::size_t block, std::size_t offset, std::uint8_t value) {
    if (offset >= dataSize_) {
        return;
    }
    for (const bool eeprom : {true, false}) {
        if (Has(eeprom, block)) {
            Copy(eeprom)[block * dataSize_ + offset] = value;
        }
    }
}

void ConfigMemory::ReloadRam() {
    // The copies can differ in size, so only the bytes both hold are copied, from the start.
    std::copy_n(eeprom_.begin(), std::min(eeprom_.size(), ram_.size()), ram_.begin());
}

}  // namespace sim
