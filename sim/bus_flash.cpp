/*
 * Routes tunnelled bus frames to a flash loader kept for each peripheral of the simulated reader.
 * The constructor builds one FlashLoader per device, keyed by bus address, and gives each a
 * capture stem made of a class name and the address. Handle parses a frame and accepts it only if
 * it names a known address and carries the loader-start, flash or presence-poll control byte. It
 * then applies the configured refusals and any post-reset absence, and lets the loader, or a plain
 * OK status, answer. The reply goes back in a frame with the request's format, address and control
 * byte, and a reply asking for a restart marks the device gone for busRebootMs.
 */
#include "sim/bus_flash.h"

#include <algorithm>

#include "maker/common/frame_codec.h"
#include "sim/flash_codes.h"

namespace sim {
namespace {

constexpr std::uint8_t kStartLoader = 0x55;
constexpr std::uint8_t kPresencePoll = 0x77;

// Types other than 1, 3 and 4 all map to "io"; e.g. type 4 at bus address 12 gives the capture
// stem "hwn@12".
const char* ClassName(std::uint8_t deviceType) {
    switch (deviceType) {
        case 1:
            return "hbn";
        case 3:
            return "ledc";
        case 4:
            return "hwn";
        default:
            return "io";
    }
}

// The payload is the reply's status byte followed by its data. A nonzero frameLimit smaller than
// the built frame cuts it, so a limit of 5 on a 12-byte frame leaves its first 5 bytes.
std::vector<std::uint8_t> AnswerFrame(const maker::FrameView& request, const Reply& reply) {
    std::vector<std::uint8_t> payload;
    payload.push_back(reply.status);
    payload.insert(payload.end(), reply.data.begin(), reply.data.end());
    std::vector<std::uint8_t> frame;
    maker::AppendFrame(frame, request.format, request.busAddress, request.controlByte, payload);
    if (reply.frameLimit > 0 && reply.frameLimit < frame.size()) {
        frame.resize(reply.frameLimit);
    }
    return frame;
}

}  // namespace

BusFlash::BusFlash(const SimOptions& options, const std::vector<PeripheralDevice>& devices)
    : options_(options) {
    // One profile shared by every loader: no USB re-enumeration at start, and both USB and TCP
    // connections kept across a reset.
    FlashProfile profile;
    profile.usbReenumeratesOnStart = false;
    profile.tcpKeptOnReset = true;
    profile.usbKeptOnReset = true;
    for (const PeripheralDevice& device : devices) {
        Device entry{device, std::make_unique<FlashLoader>(options_, profile)};
        entry.loader->SetCaptureStem(std::string(ClassName(device.deviceType)) + "@" +
                                     std::to_string(device.busAddress));
        // emplace keeps the first entry for an address, so a later device with the same bus
        // address is dropped together with its loader.
        devices_.emplace(device.busAddress, std::move(entry));
    }
}

FlashLoader* BusFlash::Loader(std::uint8_t address) {
    const auto device = devices_.find(address);
    return device == devices_.end() ? nullptr : device->second.loader.get();
}

std::optional<BusAnswer> BusFlash::Handle(std::span<const std::uint8_t> innerFrame) {
    maker::FrameView view;
    if (maker::ParseFrame(innerFrame, &view) != maker::FrameError::kNone) {
        return std::nullopt;
    }
    // Frames that do not parse, name an unknown address or carry another control byte yield
    // nothing, leaving them to the caller's other handling.
    const auto found = devices_.find(view.busAddress);
    const std::uint8_t control = view.controlByte;
    if (found == devices_.end() ||
        (control != kStartLoader && control != kFlashControlByte && control != kPresencePoll)) {
        return std::nullopt;
    }
    Device& device = found->second;
    // A configured refusal for the address comes before everything else, even the absence after a
    // reset. It answers with its status and no frame, and only the first matching pair counts.
    const auto& refused = options_.busRefusals;
    if (const auto refusal = std::find_if(refused.begin(), refused.end(),
                                          [&](const auto& r) { return r[0] == view.busAddress; });
        refusal != refused.end()) {
        return BusAnswer{(*refusal)[1], {}};
    }
    // A device listed in busAbsentAfterReset never comes back. Any other device answers again once
    // goneUntil has passed, and the first frame after that clears the flag.
    if (device.gone) {
        const auto& absent = options_.busAbsentAfterReset;
        const bool staysAway =
            std::find(absent.begin(), absent.end(), view.busAddress) != absent.end();
        if (staysAway || std::chrono::steady_clock::now() < device.goneUntil) {
            return BusAnswer{kStatusNoDeviceAnswer, {}};
        }
        device.gone = false;
    }
    Reply reply;
    if (control == kStartLoader) {
        reply = device.loader->Start();
    } else if (control == kPresencePoll) {
        reply = StatusReply(kStatusOk);
    } else {
        reply = device.loader->Handle(
            Command{view.format, view.busAddress, view.controlByte, view.payload});
    }
    // A silent loader reply looks to the reader exactly like a device that did not answer.
    if (reply.silent) {
        return BusAnswer{kStatusNoDeviceAnswer, {}};
    }
    // The answer that triggered the restart is still sent. The loader is told of the reboot with a
    // zero-initialised firmware version, and the absence is timed from now.
    if (reply.outage.restart) {
        FirmwareVersion firmware{};
        device.loader->Rebooted(firmware);
        device.gone = true;
        device.goneUntil =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.busRebootMs);
    }
    return BusAnswer{kStatusOk, AnswerFrame(view, reply)};
}

}  // namespace sim
