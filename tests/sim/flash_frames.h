// Flash-loader frames for the simulator tests, built as the program builds them (0x02, a length
// that counts the two check bytes the library adds, bus address 255, control byte 0x0F,
// target, function, the fields and the package) and sent through the reader protocol
// library's transparent channel; and waits for a reader that leaves and comes back. The update
// benchmark of the simulator uses them as well.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "reader/qstcp.h"
#include "reader/qsusb.h"
#include "reader/qsvrx.h"
#include "sim/flash_codes.h"

namespace flash_test {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint8_t kAnyBus = 0xFF;
const Bytes kNoFields = {0x00, 0x00, 0x00};  // flags and package number

inline Bytes Request(std::uint8_t target, std::uint8_t function, const Bytes& fields,
                     std::span<const std::uint8_t> package = {}) {
    constexpr std::size_t kHeader = 7;
    Bytes frame(kHeader + fields.size() + package.size());
    const std::size_t length = frame.size() + 2;
    const std::uint8_t header[kHeader] = {0x02,
                                          static_cast<std::uint8_t>(length >> 8),
                                          static_cast<std::uint8_t>(length & 0xFF),
                                          kAnyBus,
                                          sim::kFlashControlByte,
                                          target,
                                          function};
    auto out = std::copy(std::begin(header), std::end(header), frame.begin());
    out = std::copy(fields.begin(), fields.end(), out);
    std::copy(package.begin(), package.end(), out);
    return frame;
}

struct Reply {
    int result = 0;  // of QSVRX_SendTransparent: the answer's length, or an error
    Bytes frame;

    // -1 when the answer carries none (an answer frame has 7 bytes around its status and data).
    int status() const { return frame.size() > 7 ? frame[5] : -1; }
    // The loader's error code after status 0x18.
    int code() const { return frame.size() > 8 ? frame[6] : -1; }
    unsigned Word(std::size_t at) const { return (frame.at(at) << 8) | frame.at(at + 1); }
    bool ok() const { return result > 0 && status() == 0; }
};

inline Reply Send(int reader, const Bytes& request, int capacity = 256) {
    Reply reply;
    Bytes buffer(65536);
    reply.result = QSVRX_SendTransparent(reader, request.data(), static_cast<int>(request.size()),
                                         buffer.data(), capacity, 1, 0);
    if (reply.result > 0) {
        buffer.resize(static_cast<std::size_t>(reply.result));
        reply.frame = std::move(buffer);
    }
    return reply;
}

inline Reply Activate(int reader, const Bytes& form = kNoFields,
                      std::uint8_t target = sim::kTargetRfc) {
    return Send(reader, Request(target, sim::kFunctionActivate, form));
}

inline Reply Delete(int reader) {
    return Send(reader, Request(sim::kTargetRfc, sim::kFunctionDelete, kNoFields));
}

inline Reply Upload(int reader, std::uint8_t flags, unsigned number,
                    std::span<const std::uint8_t> package) {
    const Bytes fields{flags, static_cast<std::uint8_t>(number >> 8),
                       static_cast<std::uint8_t>(number & 0xFF)};
    return Send(reader, Request(sim::kTargetRfc, sim::kFunctionUpload, fields, package));
}

inline Reply ResetLoader(int reader) {
    return Send(reader, Request(sim::kTargetRfc, sim::kFunctionReset, kNoFields), 4100);
}

// Uploads `image` in packages of `length` bytes, flagged while more follow, numbered from 1
// or all 0. Returns the first reply that is not a success, or the last one.
inline Reply UploadImage(int reader, std::span<const std::uint8_t> image, std::size_t length,
                         bool numbered) {
    Reply reply;
    for (std::size_t offset = 0, number = 1; offset < image.size(); offset += length, ++number) {
        const auto package = image.subspan(offset, std::min(length, image.size() - offset));
        const bool last = offset + package.size() == image.size();
        reply = Upload(reader, last ? 0x00 : sim::kFlagMorePackages,
                       numbered ? static_cast<unsigned>(number) : 0, package);
        if (!reply.ok()) {
            break;
        }
    }
    return reply;
}

// Bytes that differ from package to package, so a package out of place shows.
inline Bytes TestImage(std::size_t size) {
    Bytes image(size);
    std::uint32_t state = 0x12345678;
    for (auto& byte : image) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return image;
}

// Polls `condition` every 5 ms for at most 10 s.
template <typename Condition>
bool Eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Connects once the simulator accepts again; 0 when it does not within 10 s.
inline int ConnectTcp(int port) {
    int socket = 0;
    Eventually([&] { return (socket = QSTCP_Connect("127.0.0.1", port)) > 0; });
    return socket > 0 ? socket : 0;
}

// True once a connection to `port` is refused.
inline bool TcpRefused(int port) {
    return Eventually([&] {
        const int socket = QSTCP_Connect("127.0.0.1", port);
        if (socket > 0) {
            QSTCP_DisConnect(socket);
        }
        return socket <= 0;
    });
}

// Opens the device once it is on the bus again; 0 when it is not within 10 s.
inline int OpenUsb(std::uint32_t deviceId) {
    int device = 0;
    Eventually([&] { return (device = QSUSB_OpenDevice(deviceId)) > 0; });
    return device > 0 ? device : 0;
}

inline bool UsbGone(const std::string& socketPath) {
    return Eventually([&] { return !std::filesystem::exists(socketPath); });
}

}  // namespace flash_test
