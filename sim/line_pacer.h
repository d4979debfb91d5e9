// Paces a serial line of the simulated reader: an answer is complete no sooner than the line,
// at its baud rate and character frame (start bit, data bits, parity bit, stop bits), would
// have carried the request before it and the answer itself. Each direction of the line carries
// one character at a time; the reader answers only once the request is in. The caller passes
// the time in and waits until the time it gets back, so the arithmetic stands apart from the
// clock.
// Thread-safety: one pacer per line, used by that line's thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace sim {

// The bits that carry one character in a frame such as "8E1" (11); 10 for a frame that is
// not understood.
int BitsPerCharacter(const std::string& frame);

class LinePacer {
public:
    using Clock = std::chrono::steady_clock;

    LinePacer(long baud, const std::string& frame) { SetLine(baud, frame); }
    void SetLine(long baud, const std::string& frame);

    // `count` bytes came in at `now`.
    void Received(std::size_t count, Clock::time_point now);
    // An answer of `count` bytes is ready at `now`: the time by which the line has carried it.
    Clock::time_point Send(std::size_t count, Clock::time_point now);

private:
    Clock::duration Carry(std::size_t count) const;

    double secondsPerCharacter_ = 0;
    Clock::time_point inFree_{};
    Clock::time_point outFree_{};
};

}  // namespace sim
