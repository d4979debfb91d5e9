// Sends frames through the port library that owns a port handle: serial (below 0x10000000),
// USB (bit 28, on the frame interface) or TCP/IP (bit 29).
// Thread-safety: as the port libraries (any thread).
#pragma once

#include <cstdint>
#include <span>

namespace maker::qsvrx {

// The number of answer bytes, or a negative error of the port library (QSVRX_ERR_NO_PORT,
// QSVRX_ERR_UNKNOWN_PORT_KIND for handles of no kind this library serves).
int PortTransceive(int portHandle, std::span<const std::uint8_t> send,
                   std::span<std::uint8_t> answer);
int PortTransmit(int portHandle, std::span<const std::uint8_t> send);

}  // namespace maker::qsvrx
