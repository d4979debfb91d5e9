/*
 * Reads configuration block 1 by filling the request fields of command 0x8A through their data IDs
 * and then running the command, returning its result unchanged.
 */
#include "fwupdate/procedures/configuration_read.h"

#include <cstdint>

#include "reader/qsdm_vrx_reader_module.h"

int ReadConfigurationBlock1Compact(QSDM_VRXReaderModule& reader) {
    reader.SetDataById("03 10 01 10 01 00 00", static_cast<std::uint8_t>(0));
    reader.SetDataById("03 10 01 10 01 00 01", true);
    reader.SetDataById("03 10 01 08 01 00 00", static_cast<std::uint8_t>(2));
    reader.SetDataById("03 10 01 09 01 00 00", static_cast<std::uint8_t>(1));
    reader.SetDataById("03 10 01 11 02 00 00", 1u);
    reader.SetDataById("03 10 01 13 01 00 00", static_cast<std::uint8_t>(1));
    // Runs only after all six fields are set, so the command goes out with these values.
    return reader.ExecuteCommand(0x8A);
}
