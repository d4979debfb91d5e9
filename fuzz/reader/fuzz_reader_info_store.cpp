// Stores arbitrary reader answers as reader-information pages and diagnostic modes: the first
// byte picks the page or mode (0xFF: all at once), the rest is the answer. No store may reach
// outside its record, a page 0x61 never lists more devices than its field holds nor makes
// more devices, and the report of whatever was stored, from the record and from the answer,
// stays within its bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "reader/qsdm_vrx_reader.h"
#include "reader/reader_info_report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    static QSDM_VRXReader reader;
    const std::span<const std::uint8_t> answer(data + 1, size - 1);
    reader.StoreReaderInfo(data[0], answer);
    if (reader.GetReaderInfo().peripheralDeviceList[0] > ReaderInfo::kMaxPeripheralDevices ||
        reader.GetPeripheralDevices().size() > ReaderInfo::kMaxPeripheralDevices) {
        std::abort();
    }
    // The report also reads the answer field of the protocol data.
    reader.SetDataById("03 10 20 01 31 00 00", answer.data(),
                       static_cast<int>(std::min<std::size_t>(answer.size(), 31)));
    QsdmVrxReport_ReaderInfo report(&reader);
    std::string text;
    report.ReportAll(text);
    report.ReportPage(data[0], text);
    DiagnosticInfo diagnostic{};
    reader.StoreDiagnosticData(data[0], answer, &diagnostic);
    return 0;
}
