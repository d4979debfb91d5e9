#include "fwupdate/procedures/bus_transport.h"

#include <algorithm>

#include "fwupdate/fwupd_module.h"

namespace {

// Where the flash-loader request starts in a frame the session built: its target byte.
constexpr std::size_t kTargetOffset = 5;
constexpr std::size_t kStatusOffset = 5;
// The bytes of an answer up to the status, and one more: enough for every step's length test
// to pass, so that the status is what is judged.
constexpr std::size_t kStatusReplyLength = kActivationReplyMinimum;

}  // namespace

int SendToBusDevice(QSDM_FwUpdModule& engine, const BusDevice& device, std::uint8_t controlByte,
                    const std::vector<std::uint8_t>& data, std::vector<std::uint8_t>& answer) {
    answer.clear();
    std::vector<std::uint8_t> inner;
    const int length = engine.BuildSendProtocol(device.busAddress, controlByte, data.data(),
                                                static_cast<int>(data.size()), inner);
    if (length <= 0) {
        engine.AppendUpdateLog("Error: Bulid internal Protocol for reader", true);
        return length < 0 ? length : -1;
    }
    return engine.PiggybackCommand(device.classCode, device.busKind, inner.data(), length, answer);
}

FlashTransport BusFlashTransport(QSDM_FwUpdModule& engine, const BusDevice& device) {
    return [&engine, device](std::span<const std::uint8_t> frame, std::vector<std::uint8_t>& reply,
                             int replyCapacity) {
        if (frame.size() <= kTargetOffset) {
            reply.clear();
            return -1;
        }
        std::vector<std::uint8_t> data(frame.begin() + kTargetOffset, frame.end());
        data[0] = FLASH_TARGET_RFC;  // the device's own loader
        std::vector<std::uint8_t> answer;
        const int result = SendToBusDevice(engine, device, kFlashLoaderControlByte, data, answer);
        if (result < 0) {
            reply.clear();
            return result;
        }
        if (result > 0) {
            reply.assign(kStatusReplyLength, 0);
            reply[kStatusOffset] = static_cast<std::uint8_t>(result);
        } else {
            reply = std::move(answer);
        }
        reply.resize(std::min(reply.size(), static_cast<std::size_t>(std::max(replyCapacity, 0))));
        return static_cast<int>(reply.size());
    };
}
