// The reader-information pages (0x66) and diagnostic data (0x6E) of the simulated reader, in
// the reader's own layouts: 30 data bytes per page or mode.
// Thread-safety: pure functions.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "sim/reader_profile.h"
#include "sim/sim_options.h"

namespace sim {

constexpr std::size_t kPageDataSize = 30;
using PageData = std::array<std::uint8_t, kPageDataSize>;

PageData ReaderInfoPage(const SimOptions& options, const ReaderProfile& profile, std::uint8_t page);

// The diagnostic modes the simulated reader answers.
bool HasDiagnosticMode(std::uint8_t mode);
PageData DiagnosticData(std::uint8_t mode);
// Every mode at once (as for mode 0xFF): a count byte, then per mode its byte and its data.
std::vector<std::uint8_t> AllDiagnosticData();

}  // namespace sim
