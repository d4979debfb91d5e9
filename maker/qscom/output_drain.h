// The wait for a terminal device's output to leave the line before its settings change. The
// driver's own drain (tcdrain, TCSADRAIN) waits without limit: for ever when flow control holds
// the output back or an adapter stalls, and the settings change, with the port's lock, waits
// with it. This wait asks the driver how much it still holds and ends at the latest once the
// line has had the time to carry that at the settings in force, plus a margin.
// Thread-safety: one thread at a time per descriptor.
#pragma once

#include <cstddef>

#include "maker/qscom/line_settings.h"

namespace maker::qscom {

struct DrainOutcome {
    bool drained = true;
    std::size_t left = 0;  // bytes the driver still held when the wait gave up
};

// Waits until the driver holds no more output for `fd` and, where it reports its transmitter,
// the transmitter is empty; `inForce` are the settings the line runs at.
DrainOutcome WaitForOutputToDrain(int fd, const LineSettings& inForce);

}  // namespace maker::qscom
