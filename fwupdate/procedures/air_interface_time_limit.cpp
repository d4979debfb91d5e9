#include "fwupdate/procedures/air_interface_time_limit.h"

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
constexpr std::uint8_t kBlock1 = 1;
constexpr int kTimeoutShare = 5;

int WriteBlock1ToRam(QSDM_VRXReaderModule& reader) {
    reader.SetDataById(kWriteBlockNumber, kBlock1);
    reader.SetDataById(kWriteBlockLocation, false);
    return reader.ExecuteCommand(kWriteConfigurationBlock);
}

}  // namespace

void AirInterfaceTimeLimit::Lower(int readerTimeoutMs) {
    if (lowered_) {
        return;
    }
    reader_.SetDataById(kReadBlockNumber, kBlock1);
    reader_.SetDataById(kReadBlockLocation, false);
    std::uint32_t current = 0;
    if (reader_.ExecuteCommand(kReadConfigurationBlock) != 0 ||
        reader_.GetNamedParameter(kTimeLimit, &current, false) != 0) {
        // Without the reader's own value there is nothing to set back afterwards.
        return;
    }
    if (reader_.SetNamedParameter(
            kTimeLimit, static_cast<std::uint32_t>(readerTimeoutMs) / kTimeoutShare, false) != 0) {
        return;
    }
    saved_ = current;
    lowered_ = true;
    WriteBlock1ToRam(reader_);
}

void AirInterfaceTimeLimit::Restore() {
    if (!lowered_) {
        return;
    }
    lowered_ = false;
    reader_.SetNamedParameter(kTimeLimit, saved_, false);
    WriteBlock1ToRam(reader_);
}
