/*
 * Checks the platform's waitable events, its program clock whose speed can be scaled, and its
 * thread handles. Event waits take milliseconds and return whether the event was set, with
 * kInfinite waiting without bound. ClockSpeedScope sets a speed for one test, and Sleep, timed
 * waits, TickCount and CalendarSeconds all follow it. Threads run a lambda, and their Wait reports
 * whether the body ended in time.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>

#include "platform/clock.h"
#include "platform/event.h"
#include "platform/thread.h"

namespace {

using platform::Clock;
using platform::ClockSpeedScope;
using platform::Event;
using platform::kInfinite;
using RealClock = std::chrono::steady_clock;

TEST(EventTest, ManualResetStaysSetUntilReset) {
    Event event(Event::ResetMode::kManual);
    // A zero timeout only polls the state, so it returns false at once on an unset event.
    EXPECT_FALSE(event.Wait(0));
    EXPECT_FALSE(event.Wait(20)) << "times out when nobody sets it";
    event.Set();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_TRUE(event.Wait(20)) << "still set";
    event.Reset();
    EXPECT_FALSE(event.Wait(0));
    EXPECT_TRUE(Event(Event::ResetMode::kManual, true).Wait(0)) << "created set";
}

TEST(EventTest, AutoResetReleasesOneWaitAndClears) {
    Event event(Event::ResetMode::kAuto);
    event.Set();
    EXPECT_TRUE(event.Wait(0));
    // The successful wait above consumed the set, so the same event now reads as unset.
    EXPECT_FALSE(event.Wait(0));
    EXPECT_FALSE(event.Wait(20));
}

TEST(EventTest, WaitEndsWhenAnotherThreadSetsIt) {
    for (const Event::ResetMode mode : {Event::ResetMode::kManual, Event::ResetMode::kAuto}) {
        Event event(mode);
        platform::Thread setter([&] {
            platform::Sleep(30);
            event.Set();
        });
        // Wait starts before the setter's 30 ms sleep ends, so this covers a wait that blocks and
        // is woken, in both modes.
        EXPECT_TRUE(event.Wait(kInfinite));
        EXPECT_TRUE(setter.Wait(kInfinite));
    }
    Event event(Event::ResetMode::kManual);
    // Here the setter may set the event before the wait below starts; a manual event stays set, so
    // the wait still returns at once.
    platform::Thread setter([&] { event.Set(); });
    EXPECT_TRUE(event.Wait(300000)) << "a timed wait ends as soon as the event is set";
    EXPECT_TRUE(setter.Wait(kInfinite));
}

TEST(EventTest, AutoResetReleasesExactlyOneOfTwoWaiters) {
    Event event(Event::ResetMode::kAuto);
    std::atomic<int> released{0};
    auto waiter = [&] {
        if (event.Wait(kInfinite)) {
            ++released;
        }
    };
    platform::Thread first(waiter);
    platform::Thread second(waiter);
    // Each Set releases one waiter, whether or not it was already waiting.
    event.Set();
    // Spin with zero sleeps until one waiter has passed, so the check below follows the first
    // release.
    while (released == 0) {
        platform::Sleep(0);
    }
    platform::Sleep(50);  // time for a second release to show, were there one
    EXPECT_EQ(released, 1);
    // The second Set frees the waiter still blocked, so both joins end and the count reaches two.
    event.Set();
    EXPECT_TRUE(first.Wait(kInfinite));
    EXPECT_TRUE(second.Wait(kInfinite));
    EXPECT_EQ(released, 2);
}

// The long deadlines of an update (here 300 s) pass in moments on a fast clock.
TEST(ClockTest, FastClockShortensSleepsWaitsAndDeadlines) {
    // At speed 10000 the 600 s of program time below (two 300 s waits) take about 60 ms of real
    // time, so the 30 s real-time bound leaves a wide margin.
    const ClockSpeedScope fast(10000.0);
    const std::uint64_t tickBefore = Clock::TickCount();
    const std::int64_t secondsBefore = Clock::CalendarSeconds();
    const RealClock::time_point realBefore = RealClock::now();

    platform::Sleep(300000);
    Event never(Event::ResetMode::kManual);
    EXPECT_FALSE(never.Wait(300000));

    // Ticks count milliseconds of program time: 300000 from the sleep plus 300000 from the
    // timed-out wait.
    EXPECT_GE(Clock::TickCount() - tickBefore, 600000u);
    EXPECT_GE(Clock::CalendarSeconds() - secondsBefore, 600);
    EXPECT_LT(RealClock::now() - realBefore, std::chrono::seconds(30))
        << "600 s of program time took real minutes";
}

TEST(ClockTest, RealSpeedFollowsTheRealClock) {
    // At speed 1 the calendar seconds agree with the system clock within one second, and a 50 ms
    // sleep advances TickCount by at least 50.
    const ClockSpeedScope real(1.0);
    const std::int64_t calendar = Clock::CalendarSeconds();
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    EXPECT_LE(std::abs(calendar - now), 1);
    const std::uint64_t before = Clock::TickCount();
    platform::Sleep(50);
    EXPECT_GE(Clock::TickCount() - before, 50u);
}

TEST(ClockTest, TickStaysContinuousAcrossSpeedChangesAndIgnoresBadSpeeds) {
    const ClockSpeedScope restore(1.0);
    std::uint64_t last = Clock::TickCount();
    // Each speed change must keep TickCount from going back; a count restarted from a new base
    // would fail here.
    for (const double speed : {100.0, 0.5, 1000.0, 1.0}) {
        Clock::SetSpeed(speed);
        platform::Sleep(5);
        const std::uint64_t now = Clock::TickCount();
        EXPECT_GE(now, last) << "at speed " << speed;
        last = now;
    }
    // Zero, negative, NaN and infinite speeds leave Speed at 1.0, the last valid speed set by the
    // loop above.
    for (const double bad : {0.0, -2.0, std::nan(""), HUGE_VAL}) {
        Clock::SetSpeed(bad);
        EXPECT_EQ(Clock::Speed(), 1.0) << bad;
    }
}

TEST(ThreadTest, TimedJoinWaitsForTheBody) {
    Event release(Event::ResetMode::kManual);
    std::atomic<bool> ran{false};
    platform::Thread worker([&] {
        release.Wait(kInfinite);
        ran = true;
    });
    // The body is blocked on release, so a 30 ms join times out and the thread has not ended.
    EXPECT_FALSE(worker.Wait(30)) << "the body still runs";
    EXPECT_FALSE(worker.HasEnded());
    release.Set();
    EXPECT_TRUE(worker.Wait(kInfinite));
    EXPECT_TRUE(worker.HasEnded());
    EXPECT_TRUE(ran);
}

TEST(ThreadTest, BodyRunsOnAfterItsHandleIsGone) {
    Event release(Event::ResetMode::kManual);
    Event finished(Event::ResetMode::kManual);
    {
        // The handle is destroyed at the end of this block while the body is still blocked; if
        // destruction waited for the body the test would hang, since release is set only
        // afterwards.
        platform::Thread worker([&] {
            release.Wait(kInfinite);
            finished.Set();
        });
    }
    release.Set();
    EXPECT_TRUE(finished.Wait(kInfinite));
}

TEST(ThreadTest, MovedHandleWaitsForTheSameBody) {
    Event release(Event::ResetMode::kManual);
    platform::Thread original([&] { release.Wait(kInfinite); });
    // Moving hands over the running body; the moved-to handle times out while the body is blocked
    // and succeeds after release.
    platform::Thread moved(std::move(original));
    EXPECT_FALSE(moved.Wait(10));
    release.Set();
    EXPECT_TRUE(moved.Wait(kInfinite));
}

}  // namespace
