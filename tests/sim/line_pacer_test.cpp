// The pacing of the simulated reader's serial lines: bits per character and the times by
// which the line has carried a request and its answer.
#include "sim/line_pacer.h"

#include <gtest/gtest.h>

namespace {

using Clock = sim::LinePacer::Clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

double MillisecondsAfter(Clock::time_point start, Clock::time_point end) {
    return Milliseconds(end - start).count();
}

TEST(LinePacer, CountsStartDataParityAndStopBits) {
    const std::pair<const char*, int> frames[] = {{"8N1", 10}, {"8E1", 11}, {"8O2", 12},
                                                  {"7E1", 10}, {"5N1", 7},  {"9X1", 10}};
    for (const auto& [frame, bits] : frames) {
        EXPECT_EQ(sim::BitsPerCharacter(frame), bits) << frame;
    }
}

TEST(LinePacer, AnswerIsCompleteOnceTheLineCarriedTheRequestAndTheAnswer) {
    sim::LinePacer pacer(9600, "8N1");  // 1/960 s per character
    const Clock::time_point start = Clock::time_point{} + std::chrono::seconds(1);
    const auto at = [&](double ms) {
        return start + std::chrono::duration_cast<Clock::duration>(Milliseconds(ms));
    };
    // A request of 96 characters takes 100 ms; the answer of 48 starts after it.
    pacer.Received(48, at(0));
    pacer.Received(48, at(1));  // the rest of the same request, read a little later
    EXPECT_NEAR(MillisecondsAfter(start, pacer.Send(48, at(2))), 150.0, 0.01);
    // An answer that is ready only after the line is free goes out from then on.
    pacer.Received(96, at(200));
    EXPECT_NEAR(MillisecondsAfter(start, pacer.Send(96, at(400))), 500.0, 0.01);
    // Two answers in a row share the line.
    EXPECT_NEAR(MillisecondsAfter(start, pacer.Send(96, at(400))), 600.0, 0.01);
    // At a higher rate the same characters take less.
    pacer.SetLine(115200, "8N1");
    pacer.Received(1152, at(1000));
    EXPECT_NEAR(MillisecondsAfter(start, pacer.Send(0, at(1000))), 1100.0, 0.01);
}

}  // namespace
