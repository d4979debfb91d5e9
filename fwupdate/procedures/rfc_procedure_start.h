// What every RF-controller procedure does before it starts the reader's flash loader: take the
// single RF-controller part that the sequencer hands over (refusing a file with several or a
// banked one), reset the progress display, save the port time-out, learn the USB device ID
// where the procedure looks for the device again, and announce the update.
//
// Thread-safety: none; runs on the update worker.
#pragma once

#include <cstdint>
#include <span>

#include "fwupdate/procedures/flash_procedure.h"
#include "fwupdate/procedures/flash_session.h"

// What the sequencer hands a procedure.
struct PartToFlash {
    FwUpdControllerPart& part;
    std::span<const std::uint8_t> image;
    const FlashFlags& flags;
};

inline bool PrepareRfcUpdate(FlashSession& session, const PartToFlash& given,
                             bool readUsbDeviceId = true) {
    if (!session.TakeSinglePart(given.part, given.image, given.flags.hasBank)) {
        return false;
    }
    session.Begin(readUsbDeviceId);
    session.AnnounceUpdate();
    return true;
}
