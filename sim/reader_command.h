// One command as the simulated reader's handlers see it, and their reply: the status and data
// to answer, how the answer goes out (not at all, or cut short), and the outage that follows
// it (the reader leaving some of its ports for a while, or restarting).
// Thread-safety: plain values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "maker/common/frame_codec.h"

namespace sim {

// Statuses of the simulated reader.
constexpr std::uint8_t kStatusOk = 0x00;
// A configuration read after the firmware reset the configuration to its factory values.
constexpr std::uint8_t kStatusConfigurationReset = 0x10;
constexpr std::uint8_t kStatusParameterRange = 0x11;
constexpr std::uint8_t kStatusLoginFailed = 0x13;
constexpr std::uint8_t kStatusAuthenticationRequired = 0x19;
constexpr std::uint8_t kStatusAdvancedFrameRequired = 0x80;
constexpr std::uint8_t kStatusWrongLength = 0x81;
constexpr std::uint8_t kStatusUnknownCommand = 0x82;
constexpr std::uint8_t kStatusNoDeviceAnswer = 0x86;

struct Command {
    maker::FrameFormat format = maker::FrameFormat::kStandard;
    std::uint8_t busAddress = 0;
    std::uint8_t controlByte = 0;
    std::span<const std::uint8_t> data;
};

// What the reader does once an answer is out.
struct Outage {
    int ms = 0;            // how long it is gone
    bool serial = false;   // serial lines fall silent
    bool tcp = false;      // TCP/IP connections drop, and new ones are refused
    bool usb = false;      // the USB device leaves the bus, and comes back under its ID
    bool restart = false;  // the reader restarts (see SimulatedReader::Restarted)

    bool any() const { return serial || tcp || usb || restart; }
    // Gone from every port, then back as after power-up.
    static Outage Reboot(int ms) { return {ms, true, true, true, true}; }
};

// The stream transports, each of which an outage drops or keeps on its own.
enum class StreamPort { kTcp, kUsb };

struct Reply {
    std::uint8_t status = kStatusOk;
    std::vector<std::uint8_t> data;
    bool restart = false;  // the reader reboots for the set reboot time once the answer is out
    Outage outage = {};    // any other outage (or a reboot of another length) after the answer
    bool silent = false;   // no answer goes out
    // The answer frame is at most this long: its status and data are cut to fit.
    std::size_t frameLimit = std::numeric_limits<std::size_t>::max();
    // The reader is busy this long before the answer goes out (and takes no other request).
    int delayMs = 0;
};

inline Reply StatusReply(std::uint8_t status) {
    return Reply{status, {}, false};
}

}  // namespace sim
