#include "maker/qscom/output_drain.h"

#include <sys/ioctl.h>
#include <termios.h>

#include <algorithm>
#include <chrono>

namespace maker::qscom {
namespace {

using Clock = std::chrono::steady_clock;

// Characters a transmitter may hold besides the driver's queue (a UART's or an adapter's own
// FIFO), and time for the scheduler: together the margin of the wait.
constexpr std::size_t kTransmitterCharacters = 64;
constexpr auto kMarginTime = std::chrono::milliseconds(100);
// The least pause between two questions to the driver.
constexpr auto kLeastPause = std::chrono::milliseconds(1);

// The bytes the driver still holds for sending; 0 when it cannot tell.
std::size_t Queued(int fd) {
    int queued = 0;
    return ::ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0 ? static_cast<std::size_t>(queued) : 0;
}

// False while the transmitter still sends; true also when the driver does not report it
// (pseudo-terminals and many USB adapters).
bool TransmitterEmpty(int fd) {
    unsigned int status = 0;
    return ::ioctl(fd, TIOCSERGETLSR, &status) != 0 || (status & TIOCSER_TEMT) != 0;
}

}  // namespace

DrainOutcome WaitForOutputToDrain(int fd, const LineSettings& inForce, const WakeSignal& wake) {
    std::size_t queued = Queued(fd);
    const auto deadline =
        Clock::now() + CarryTime(inForce, queued + kTransmitterCharacters) + kMarginTime;
    for (;;) {
        if (queued == 0 && TransmitterEmpty(fd)) {
            return {};
        }
        const auto now = Clock::now();
        if (now >= deadline) {
            return {false, queued};
        }
        // Asks again once the line could have carried what is left.
        const auto pause =
            std::max<Clock::duration>(std::chrono::duration_cast<Clock::duration>(
                                          CarryTime(inForce, std::max<std::size_t>(queued, 1))),
                                      kLeastPause);
        if (wake.WaitUntil(now + std::min<Clock::duration>(pause, deadline - now))) {
            return {false, queued, true};
        }
        queued = Queued(fd);
    }
}

}  // namespace maker::qscom
