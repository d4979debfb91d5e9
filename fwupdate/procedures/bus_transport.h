// The way to a device on the reader's own bus: a request for the device's bus address is built
// as a complete frame of the reader protocol (QSVRX_BuildSendProtocol) and tunnelled through
// the reader with the piggyback command 0x9F, which brings back the device's answer frame.
// BusFlashTransport makes a FlashSession speak to the device's flash loader this way, so the
// session's steps serve the devices unchanged.
//
// Thread-safety: none; used on the update worker for one procedure call.
#pragma once

#include <cstdint>
#include <vector>

#include "fwupdate/procedures/flash_session.h"

class QSDM_FwUpdModule;

// A device on the bus: its address, the class code the reader passes frames of it under, and
// the bus kind byte of the 0x9F command.
struct BusDevice {
    std::uint8_t busAddress = 0;
    std::uint8_t classCode = 0;
    std::uint8_t busKind = 0;
};

// Sends `controlByte` with `data` to the device. The 0x9F result: 0 with the device's answer
// frame in `answer` (never longer than the library's bound), a reader status, or a negative
// error (also when the inner frame cannot be built).
int SendToBusDevice(QSDM_FwUpdModule& engine, const BusDevice& device, std::uint8_t controlByte,
                    const std::vector<std::uint8_t>& data, std::vector<std::uint8_t>& answer);

// The session's frames to the device's own flash loader (target 0x03). The device's answer
// frame is the reply; a status of the reader's 0x9F reads as a reply with that status, so a
// refusal by either is judged as the loader's refusal.
FlashTransport BusFlashTransport(QSDM_FwUpdModule& engine, const BusDevice& device);
