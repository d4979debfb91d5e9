// What the close tests share: a port that sends a payload and closes at once, the check that
// the far end got every byte of it and an orderly end, and a program that ends right after its
// close. Thread-safety: the test's thread.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Starts close_exit_probe, which sends `size` bytes to the far end on `line` with the port's
// time-out `timeout` (none: a long one) and ends right after it closes the port; its process.
inline pid_t StartExitProbe(const char* line, int port, std::size_t size,
                            const char* timeout = nullptr) {
    std::string portText = std::to_string(port);
    std::string sizeText = std::to_string(size);
    std::vector<char*> argv{const_cast<char*>(VORN_CLOSE_EXIT_PROBE), const_cast<char*>(line),
                            portText.data(), sizeText.data()};
    if (timeout != nullptr) {
        argv.push_back(const_cast<char*>(timeout));
    }
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return child;
}

// Whether an exit probe's wait status tells that it succeeded.
inline bool ExitProbeSucceeded(int status) {
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs close_exit_probe as StartExitProbe does, to its end; true when it succeeded.
inline bool RunExitProbe(const char* line, int port, std::size_t size) {
    const pid_t child = StartExitProbe(line, port, size);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && ExitProbeSucceeded(status);
}

}  // namespace vorn_test
