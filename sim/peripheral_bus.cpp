/*
 * Answers frames passed on to the devices on the reader's bus. PeripheralAnswer parses the inner
 * frame and finds the first listed device with its bus address. It then frames that device's
 * answer with the request's format and control byte. DeviceAnswer chooses status and data by
 * control byte, using the first data byte as the sub-request.
 */
#include "sim/peripheral_bus.h"

#include <algorithm>

#include "maker/common/frame_codec.h"

namespace sim {
namespace {

// Every answer built by DeviceAnswer starts with one of these statuses.
constexpr std::uint8_t kStatusOk = 0x00;
constexpr std::uint8_t kStatusParameterRange = 0x11;
constexpr std::uint8_t kStatusUnknownCommand = 0x82;

// Gives the fifth data byte of the page 0x00 answer. Types 1 and 2 share one code, and any other
// type gets 0.
std::uint8_t ModelCode(std::uint8_t deviceType) {
    switch (deviceType) {
        case 1:
        case 2:
            return 13;
        case 3:
            return 14;
        case 4:
            return 15;
        default:
            return 0;
    }
}

std::vector<std::uint8_t> DeviceAnswer(const PeripheralDevice& device, std::uint8_t control,
                                       std::span<const std::uint8_t> data) {
    // Empty data reads as sub-request 0, so a bare 0x66 answers as page 0x00 and a bare 0x6E as
    // out of range.
    const std::uint8_t request = data.empty() ? 0 : data[0];
    switch (control) {
        case 0x66:
            if (request == 0x00) {
                return {kStatusOk, 0x01, 0x02, 0x00, 0x00, ModelCode(device.deviceType),
                        0x00,      0x00, 0x00, 0x80, 0x00, 0x80,
                        0x00,      0x00};
            }
            if (request == 0x10) {
                return {kStatusOk, 0x00, 0x01, 0x00, 0x02, 0x00,
                        0x03,      0x00, 0x11, 0x00, 0x00, 0x00};
            }
            if (request == 0x60) {
                return {kStatusOk, 0x04, 0x02, 0x00};
            }
            // Other pages of a known command are out of range, not an unknown command.
            return {kStatusParameterRange};
        case 0x6E:
            if (request == 0x04) {
                return {kStatusOk, 0x00, 0x00};
            }
            if (request == 0xE0) {
                return {kStatusOk, 0x05, 0x19, 0x01, 0xF4};
            }
            return {kStatusParameterRange};
        // Both are acknowledged with a bare OK, whatever data they carry.
        case 0x55:
        case 0x77:
            return {kStatusOk};
        default:
            return {kStatusUnknownCommand};
    }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> PeripheralAnswer(
    const std::vector<PeripheralDevice>& devices, std::span<const std::uint8_t> innerFrame) {
    maker::FrameView view;
    if (maker::ParseFrame(innerFrame, &view) != maker::FrameError::kNone) {
        return std::nullopt;
    }
    // When several devices share an address, the first in the list answers.
    const auto device = std::find_if(devices.begin(), devices.end(), [&](const auto& d) {
        return d.busAddress == view.busAddress;
    });
    if (device == devices.end()) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> frame;
    // The answer reuses the request's frame format and control byte, with the device's own
    // address.
    maker::AppendFrame(frame, view.format, device->busAddress, view.controlByte,
                       DeviceAnswer(*device, view.controlByte, view.payload));
    return frame;
}

}  // namespace sim
