/*
 * Turns a baud rate and frame into seconds per character, then tracks when each direction of the
 * line is next free. Received moves the inbound time on, and Send starts an answer at the latest
 * of now, the request's end and the last answer.
 */
#include "sim/line_pacer.h"

#include <algorithm>

namespace sim {

int BitsPerCharacter(const std::string& frame) {
    if (frame.size() != 3 || frame[0] < '5' || frame[0] > '8' || frame[2] < '1' || frame[2] > '2') {
        return 10;
    }
    const int parity = frame[1] == 'N' || frame[1] == 'n' ? 0 : 1;
    // Start bit, data bits, one parity bit for any letter but N or n, then stop bits: "7E2" gives
    // 1 + 7 + 1 + 2 = 11.
    return 1 + (frame[0] - '0') + parity + (frame[2] - '0');
}

void LinePacer::SetLine(long baud, const std::string& frame) {
    // A baud of zero or below makes every Carry zero, so pacing adds no wait.
    secondsPerCharacter_ = baud > 0 ? BitsPerCharacter(frame) / static_cast<double>(baud) : 0;
}

LinePacer::Clock::duration LinePacer::Carry(std::size_t count) const {
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(secondsPerCharacter_ * static_cast<double>(count)));
}

void LinePacer::Received(std::size_t count, Clock::time_point now) {
    inFree_ = std::max(inFree_, now) + Carry(count);
}

LinePacer::Clock::time_point LinePacer::Send(std::size_t count, Clock::time_point now) {
    outFree_ = std::max({now, inFree_, outFree_}) + Carry(count);
    return outFree_;
}

}  // namespace sim
