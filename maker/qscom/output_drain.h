// The wait for a terminal device's output to leave the line before its settings change. The
// driver's own drain (tcdrain, TCSADRAIN) waits without limit: for ever when flow control holds
// the output back or an adapter stalls, and the settings change, with the port's lock, waits
// with it. This wait asks the driver how much it still holds and ends at the latest once the
// line has had the time to carry that at the settings in force, plus a margin, or at once when
// the port's wake signal is raised (the port is being closed).
// Thread-safety: one thread at a time per descriptor; the wake signal from any thread.
#pragma once

#include <cstddef>

#include "maker/common/wake_signal.h"
#include "maker/qscom/line_settings.h"

namespace maker::qscom {

struct DrainOutcome {
    bool drained = true;
    std::size_t left = 0;      // bytes the driver still held when the wait gave up
    bool interrupted = false;  // the wake signal ended the wait
};

// Waits until the driver holds no more output for `fd` and, where it reports its transmitter,
// the transmitter is empty; `inForce` are the settings the line runs at.
DrainOutcome WaitForOutputToDrain(int fd, const LineSettings& inForce, const WakeSignal& wake);

}  // namespace maker::qscom
