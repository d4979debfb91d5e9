// Stores arbitrary reader answers as reader-information pages and diagnostic modes: the first
// byte picks the page or mode (0xFF: all at once), the rest is the answer. No store may reach
// outside its record, and a page 0x61 never lists more devices than its field holds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "reader/qsdm_vrx_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    static QSDM_VRXReader reader;
    const std::span<const std::uint8_t> answer(data + 1, size - 1);
    reader.StoreReaderInfo(data[0], answer);
    if (reader.GetReaderInfo().peripheralDeviceList[0] > ReaderInfo::kMaxPeripheralDevices) {
        std::abort();
    }
    DiagnosticInfo diagnostic{};
    reader.StoreDiagnosticData(data[0], answer, &diagnostic);
    return 0;
}
