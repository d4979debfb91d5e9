/*
 * Keeps one process-wide program time, built on first use, that runs a settable factor faster than
 * the steady clock. The Clock statics and Sleep all forward to it. The speed starts from
 * VORN_CLOCK_SPEED when that text parses wholly as a finite positive number, and is 1 otherwise.
 * Every read and every speed change takes the same mutex. A wait turns its program milliseconds
 * into a real deadline using the speed at the moment it starts.
 */
#include "platform/clock.h"

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace platform {
namespace {

using Steady = std::chrono::steady_clock;
using FloatMilliseconds = std::chrono::duration<double, std::milli>;

bool IsUsableSpeed(double factor) {
    return std::isfinite(factor) && factor > 0.0;
}

double SpeedFromEnvironment() {
    const char* text = std::getenv("VORN_CLOCK_SPEED");
    if (text == nullptr) {
        return 1.0;
    }
    char* end = nullptr;
    const double factor = std::strtod(text, &end);
    // Text with trailing characters, such as "2x", leaves end short of the terminator and falls
    // back to 1, as does text with no number at all. "4" gives 4.
    return end != text && *end == '\0' && IsUsableSpeed(factor) ? factor : 1.0;
}

// Program time runs `speed` times as fast as real time. The lead that it has gained over real
// time is kept at the last change of speed, so that the tick never jumps.
class ProgramTime {
public:
    ProgramTime() : start_(Steady::now()), anchor_(start_), speed_(SpeedFromEnvironment()) {}

    // Program milliseconds gained over real time up to `now`; the caller holds the lock.
    double GainedMilliseconds(Steady::time_point now) const {
        // Worked example: at speed 10 with nothing gained at the anchor, 100 real ms later the
        // gain is 9 × 100 = 900. TickCount then adds the 100 real ms and returns 1000.
        return gainedAtAnchor_ + (speed_ - 1.0) * FloatMilliseconds(now - anchor_).count();
    }

    std::uint64_t TickCount() {
        std::lock_guard lock(mutex_);
        const Steady::time_point now = Steady::now();
        const double elapsed = FloatMilliseconds(now - start_).count() + GainedMilliseconds(now);
        return static_cast<std::uint64_t>(elapsed);
    }

    std::int64_t CalendarSeconds() {
        std::lock_guard lock(mutex_);
        const double gained = GainedMilliseconds(Steady::now());
        const auto real = std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::system_clock::now().time_since_epoch());
        // Dividing by 1000 truncates toward zero. A speed below 1 gives a negative gain, so the
        // calendar can lag behind real time.
        return real.count() + static_cast<std::int64_t>(gained / 1000.0);
    }

    void SetSpeed(double factor) {
        if (!IsUsableSpeed(factor)) {
            return;
        }
        std::lock_guard lock(mutex_);
        const Steady::time_point now = Steady::now();
        // The gain must be folded in at the old speed before the anchor moves. Otherwise the
        // stretch since the last anchor would be counted at the new speed, and the tick would
        // jump.
        gainedAtAnchor_ = GainedMilliseconds(now);
        anchor_ = now;
        speed_ = factor;
    }

    double Speed() {
        std::lock_guard lock(mutex_);
        return speed_;
    }

private:
    std::mutex mutex_;
    const Steady::time_point start_;
    Steady::time_point anchor_;
    double gainedAtAnchor_ = 0.0;
    double speed_;
};

ProgramTime& TheProgramTime() {
    static ProgramTime time;
    return time;
}

}  // namespace

std::uint64_t Clock::TickCount() {
    return TheProgramTime().TickCount();
}

std::int64_t Clock::CalendarSeconds() {
    return TheProgramTime().CalendarSeconds();
}

void Clock::SetSpeed(double factor) {
    TheProgramTime().SetSpeed(factor);
}

double Clock::Speed() {
    return TheProgramTime().Speed();
}

Steady::time_point Clock::RealDeadline(std::uint32_t programMilliseconds) {
    // At speed 10, a 1000 ms wait ends 100 real ms from now. The speed is read once here, so a
    // later change does not alter this deadline.
    const FloatMilliseconds real(programMilliseconds / Speed());
    return Steady::now() + std::chrono::duration_cast<Steady::duration>(real);
}

void Sleep(std::uint32_t milliseconds) {
    if (milliseconds == 0) {
        // A zero wait yields instead of sleeping until a deadline that is already now.
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_until(Clock::RealDeadline(milliseconds));
}

}  // namespace platform
