// Reading the firmware file for a run and proving that none of its images was damaged.
#include <string>

#include "datamodel/program_keys.h"
#include "fwupdate/fwupd_module.h"
#include "xml/fw_update_error_codes.h"
#include "xml/fw_update_file.h"

namespace {

constexpr std::uint32_t kDataCrcStart = 0xFFFF;

// Each part's image, or each of its partitions in ascending order, against the CRC that the
// file stores for it.
bool ImagesVerify(const QSDM_FwUpdBase::PartMap& parts) {
    for (const auto& [type, part] : parts) {
        if (!part->hasPartitions) {
            if (QSDM_FwUpdBase::Crc16(part->data, kDataCrcStart) != part->checksum) {
                return false;
            }
            continue;
        }
        for (const auto& [number, data] : part->partitionData) {
            const auto stored = part->partitionChecksum.find(number);
            if (stored == part->partitionChecksum.end() ||
                QSDM_FwUpdBase::Crc16(data, kDataCrcStart) != stored->second) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

int QSDM_FwUpdModule::OpenFirmwareFile(const std::string& path) {
    int result = SelectFirmwareFileParser(path);
    if (result == 0) {
        // The verify switch stays as the wizard set it.
        Parser()->SetReadDataBlocks(true);
        result = Parser()->ReadDocument(path, "", "", program_keys::FirmwareFileKey());
    }
    if (result == 0 && !ImagesVerify(Parts())) {
        result = FwUpdErrChecksum;
    }
    SetLastError(result);
    return result;
}
