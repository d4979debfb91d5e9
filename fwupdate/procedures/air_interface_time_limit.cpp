#include "fwupdate/procedures/air_interface_time_limit.h"

#include <string>

#include "datamodel/access_constant.h"
#include "reader/qsdm_vrx_reader_module.h"

namespace {

constexpr char kTimeLimit[] = "AirInterface.TimeLimit";
constexpr std::uint8_t kReadConfigurationBlock = 0x80;
constexpr std::uint8_t kWriteConfigurationBlock = 0x81;
// Request fields of 0x80 and 0x81: the block number and the location bit (RAM when clear).
constexpr char kReadBlockNumber[] = "03 10 01 02 01 00 06";
constexpr char kReadBlockLocation[] = "03 10 01 02 01 07 01";
constexpr char kWriteBlockNumber[] = "03 10 01 03 01 00 06";
constexpr char kWriteBlockLocation[] = "03 10 01 03 01 07 01";
constexpr int kTimeoutShare = 5;

int WriteBlockToRam(QSDM_VRXReaderModule& reader, std::uint8_t block) {
    reader.SetDataById(kWriteBlockNumber, block);
    reader.SetDataById(kWriteBlockLocation, false);
    return reader.ExecuteCommand(kWriteConfigurationBlock);
}

}  // namespace

void AirInterfaceTimeLimit::Lower(int readerTimeoutMs) {
    if (lowered_) {
        return;
    }
    // The block that holds the value on this reader type (block 1 on most).
    std::string accessConstant;
    if (reader_.GetAccessConstant(kTimeLimit, &accessConstant, false) < 0) {
        return;
    }
    block_ = static_cast<std::uint8_t>(ParseAccessConstant(accessConstant.c_str()).block);
    reader_.SetDataById(kReadBlockNumber, block_);
    reader_.SetDataById(kReadBlockLocation, false);
    std::uint32_t current = 0;
    if (reader_.ExecuteCommand(kReadConfigurationBlock) != 0 ||
        reader_.GetNamedParameter(kTimeLimit, &current, false) < 0) {
        // Without the reader's own value there is nothing to set back afterwards.
        return;
    }
    // A positive result tells that the value changed.
    if (reader_.SetNamedParameter(
            kTimeLimit, static_cast<std::uint32_t>(readerTimeoutMs) / kTimeoutShare, false) < 0) {
        return;
    }
    saved_ = current;
    lowered_ = true;
    WriteBlockToRam(reader_, block_);
}

void AirInterfaceTimeLimit::Restore() {
    if (!lowered_) {
        return;
    }
    lowered_ = false;
    reader_.SetNamedParameter(kTimeLimit, saved_, false);
    WriteBlockToRam(reader_, block_);
}
