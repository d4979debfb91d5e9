// The program's clock: the millisecond tick, the calendar time in seconds, sleeps and the
// real length of every timed wait. Everything in the program that waits or measures time goes
// through here, so that a test can run the clock faster than real time (SetSpeed, or the
// environment variable VORN_CLOCK_SPEED read at start-up) and nobody waits for the real 20 to
// 300 s deadlines of a firmware update. At speed 1 the clock is the real one.
//
// Thread-safe: all functions may be called from any thread.
#pragma once

#include <chrono>
#include <cstdint>

namespace platform {

// A time-out that never ends.
inline constexpr std::uint32_t kInfinite = 0xFFFFFFFF;

class Clock {
public:
    Clock() = delete;

    // Milliseconds of program time since the clock was first used.
    static std::uint64_t TickCount();

    // The calendar time in seconds since 1970, in program time: the real calendar time plus
    // whatever a faster clock has run ahead of it.
    static std::int64_t CalendarSeconds();

    // How many program milliseconds pass per real millisecond. A factor that is not a finite
    // number above 0 is ignored. The tick and the calendar time stay continuous across a
    // change; waits that are already running keep the length they started with.
    static void SetSpeed(double factor);
    static double Speed();

    // The real time point at which a wait of `programMilliseconds` that starts now ends.
    static std::chrono::steady_clock::time_point RealDeadline(std::uint32_t programMilliseconds);
};

// Runs the clock at `factor` for the lifetime of the object (tests), then restores the speed
// it found.
class ClockSpeedScope {
public:
    explicit ClockSpeedScope(double factor) : previous_(Clock::Speed()) { Clock::SetSpeed(factor); }
    ~ClockSpeedScope() { Clock::SetSpeed(previous_); }
    ClockSpeedScope(const ClockSpeedScope&) = delete;
    ClockSpeedScope& operator=(const ClockSpeedScope&) = delete;

private:
    double previous_;
};

// Suspends the calling thread for `milliseconds` of program time; 0 gives up the rest of the
// thread's time slice.
void Sleep(std::uint32_t milliseconds);

}  // namespace platform
