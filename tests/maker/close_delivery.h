// What the close tests share: a port that sends a payload and closes at once, and the check that
// the far end got every byte of it and an orderly end. Thread-safety: the test's thread.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/maker/recording_far_end.h"
#include "tests/maker/socket_port_libraries.h"
#include "tests/maker/test_payload.h"

namespace vorn_test {

// The far end's pace, in bytes per tick of RecordingFarEnd::kTick (10 ms).
inline constexpr std::size_t k200KBPerSecond = 2000;
inline constexpr std::size_t k2MBPerSecond = 20000;
inline constexpr std::size_t k64KB = 64 * 1024;
inline constexpr std::size_t k4MB = 4 * 1024 * 1024;
// The far end's receive buffer (the kernel doubles it).
inline constexpr int kSmallReceiveBuffer = 16384;
// Room for a send of megabytes to a far end that reads slowly, not a bound.
inline constexpr const char* kLongTimeout = "60000";

// Sends `payload` to the far end, which reads at `bytesPerTick` from now on, with the port's
// time-out `timeout`, and closes the port at once.
inline void SendAndClose(const SocketPortLibrary& library, RecordingFarEnd& far, int handle,
                         std::size_t bytesPerTick, const std::vector<unsigned char>& payload,
                         const char* timeout = kLongTimeout) {
    far.ReadAtMostPerTick(bytesPerTick);
    ASSERT_EQ(library.setTimeout(handle, timeout), 0);
    ASSERT_EQ(library.transmit(handle, payload), static_cast<int>(payload.size()));
    ASSERT_EQ(library.close(handle), 0);
}

// The far end got the `before` bytes it had already, then every byte of `payload`, and the
// connection ended in order, within `within`.
inline void ExpectDelivered(RecordingFarEnd& far, std::size_t before,
                            const std::vector<unsigned char>& payload,
                            std::chrono::seconds within = std::chrono::seconds(20)) {
    const std::optional<FarEndConnection> ended = far.WhenEnded(0, within);
    ASSERT_TRUE(ended.has_value()) << "the connection does not end";
    const std::vector<unsigned char>& data = ended->decoded.data;
    ASSERT_GE(data.size(), before);
    EXPECT_EQ(data.size() - before, payload.size())
        << "of " << payload.size() << " bytes, " << data.size() - before << " arrived";
    EXPECT_TRUE(std::equal(data.begin() + static_cast<long>(before), data.end(), payload.begin(),
                           payload.end()))
        << "the bytes that arrived are not those sent";
    EXPECT_EQ(ended->end, FarEndConnection::End::kOrderly) << "the connection was reset";
}

}  // namespace vorn_test
