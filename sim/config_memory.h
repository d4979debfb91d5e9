// The configuration memory of the simulated reader: an EEPROM and a RAM copy of blocks of
// (block size - 2) data bytes, as the configuration commands move them.
// Thread-safety: none; the simulator's lock guards it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace sim {

class ConfigMemory {
public:
    ConfigMemory(std::size_t blockSize, std::size_t eepromBlocks, std::size_t ramBlocks);

    std::size_t dataSize() const { return dataSize_; }
    bool Has(bool eeprom, std::size_t block) const;
    std::span<const std::uint8_t> Block(bool eeprom, std::size_t block) const;
    // Writing the EEPROM copy writes the RAM copy as well, as the reader works from it.
    void Write(bool eeprom, std::size_t block, std::span<const std::uint8_t> data);
    void SaveToEeprom(std::size_t block);
    void ResetBlock(bool eeprom, std::size_t block);
    // Sets one byte in both copies, as the reader leaves the factory; a place outside the
    // memory is left alone.
    void Preset(std::size_t block, std::size_t offset, std::uint8_t value);
    // After a restart the reader works from the EEPROM copy.
    void ReloadRam();

private:
    std::vector<std::uint8_t>& Copy(bool eeprom) { return eeprom ? eeprom_ : ram_; }
    const std::vector<std::uint8_t>& Copy(bool eeprom) const { return eeprom ? eeprom_ : ram_; }

    std::size_t dataSize_;
    std::vector<std::uint8_t> eeprom_;
    std::vector<std::uint8_t> ram_;
};

}  // namespace sim
