// The controllers on the reader's own bus: the people counters of GH420/GH425-A and GH425-B,
// the LED controller of GH425-B and the HWN controller of the YOC.U45 readers. The reader is
// told to accept an upload for the class ("0. Step"); each listed device of the class is then
// flashed through the reader with the session's steps over the bus transport, reset and waited
// for; a last frame resets the reader's side of the class ("6. Step", not for HWN).
//
// Each device is judged by its own outcome: a device whose image is in is always reset and
// waited for, even when an earlier device did not come back; a device that fails ends the
// device loop. The restart count runs over all devices of the call.
#include <string>
#include <vector>

#include "datamodel/hex_text.h"
#include "fwupdate/fwupd_module.h"
#include "fwupdate/procedures/bus_transport.h"
#include "fwupdate/procedures/flash_session.h"
#include "fwupdate/procedures/rfc_procedure_start.h"
#include "fwupdate/text_format.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "reader/reader_info.h"
#include "xml/fw_update_error_codes.h"

namespace {

constexpr std::uint8_t kStartFlashLoader = 0x55;
constexpr std::uint8_t kPresencePoll = 0x77;
constexpr int kLoaderAlreadyStarted = 0x10;
constexpr int kMaxBusPacketLength = 256;
constexpr int kRebootLimitSeconds = 20;
constexpr std::uint32_t kPollPauseMs = 1000;

// What tells the four procedures apart.
struct BusClass {
    std::uint8_t deviceType;  // in the reader's device list (page 0x61)
    FlashTarget classCode;
    std::uint8_t busKind;
    const char* deviceWord;        // in "Firmware Update of %s at busaddress ..."
    const char* activationHeader;  // "0. Step"
    const char* startHeader;       // "1. Step"
    const char* resetHeader;       // "5. Step"
    const char* waitHeader;        // the reboot wait
    const char* abandonWord;       // "The %s may not work after power-up."
    const char* classResetHeader;  // "6. Step"; null: none
};

// Switches the reader library to advanced frames for the tunnel and back, however the
// procedure ends.
class AdvancedFrames {
public:
    explicit AdvancedFrames(QSDM_FwUpdModule& engine) : engine_(engine) {
        engine_.GetReaderParameter("FrameSupport", saved_);
        engine_.SetReaderParameter("FrameSupport", "Advanced");
    }
    ~AdvancedFrames() { engine_.SetReaderParameter("FrameSupport", saved_.c_str()); }
    AdvancedFrames(const AdvancedFrames&) = delete;
    AdvancedFrames& operator=(const AdvancedFrames&) = delete;

private:
    QSDM_FwUpdModule& engine_;
    std::string saved_;
};

// The bus addresses of the listed devices of `deviceType`, in list order.
std::vector<std::uint8_t> DevicesOfType(const ReaderInfo& info, std::uint8_t deviceType) {
    std::vector<std::uint8_t> addresses;
    const int count =
        std::min<int>(info.peripheralDeviceList[0], ReaderInfo::kMaxPeripheralDevices);
    for (int index = 0; index < count; ++index) {
        if (info.peripheralDeviceList[1 + 2 * index] == deviceType) {
            addresses.push_back(info.peripheralDeviceList[2 + 2 * index]);
        }
    }
    return addresses;
}

bool StartDeviceLoader(FlashSession& session, const BusClass& bus, const BusDevice& device) {
    session.Header(bus.startHeader);
    std::vector<std::uint8_t> answer;
    const int result = SendToBusDevice(session.engine(), device, kStartFlashLoader, {}, answer);
    if (result != 0 && result != kLoaderAlreadyStarted) {
        session.Line("failed");
        std::string text;
        session.engine().GetErrorText(text, result);
        session.LogLine(text);
        session.Fail(FwUpdErrActivation);
        return false;
    }
    session.Line("OK");
    return session.Pause(kPollPauseMs);
}

// Up to 20 s for the device to answer its presence poll after its reset. A device that stays
// away leaves -419 but does not end the device loop (true); false only on a cancellation.
bool WaitForDevice(FlashSession& session, const BusClass& bus, const BusDevice& device) {
    session.Header(bus.waitHeader);
    const std::int64_t deadline = QsdmCurrentTime() + kRebootLimitSeconds;
    for (;;) {
        if (!session.Pause(kPollPauseMs)) {
            return false;
        }
        std::vector<std::uint8_t> answer;
        if (SendToBusDevice(session.engine(), device, kPresencePoll, {}, answer) == 0) {
            session.Line("reconnected successful");
            return true;
        }
        if (QsdmCurrentTime() > deadline) {
            session.Line(FormatText("failed after %ds elapsed.", kRebootLimitSeconds));
            session.Fail(FwUpdErrReconnect);
            return true;
        }
    }
}

WritePlan DeviceWritePlan(const BusClass& bus) {
    WritePlan plan;
    plan.activation.maxPacketLength = kMaxBusPacketLength;
    plan.loaderCodes = false;
    plan.logUploadOk = false;
    plan.deviceWord = bus.abandonWord;
    return plan;
}

// One device: loader start, image, reset, reboot wait. False when the device loop must end.
bool FlashDevice(FlashSession& session, const BusClass& bus, const BusDevice& device,
                 const std::string& version) {
    session.Line(FormatText("Firmware Update of %s at busaddress %d to V%s", bus.deviceWord,
                            device.busAddress, version.c_str()));
    session.SetTransport(BusFlashTransport(session.engine(), device));
    if (!StartDeviceLoader(session, bus, device) || !session.WriteImage(DeviceWritePlan(bus)) ||
        !session.ResetBootloader(bus.resetHeader, kFinalFrameReplyCapacity, true, false) ||
        !WaitForDevice(session, bus, device)) {
        return false;
    }
    if (session.reader().GetPortHandle() > 0) {
        session.RestoreSavedTimeout();
    }
    return true;
}

void RunBusProcedure(QSDM_FwUpdModule& engine, const PartToFlash& given, const BusClass& bus) {
    FlashSession session(engine, bus.classCode);
    if (!session.TakeSinglePart(given.part, given.image, given.flags.hasBank)) {
        return;
    }
    session.Begin(false);
    if (!session.RefuseEmptyImage()) {
        return;
    }
    if (!session.RunFrameStep(bus.activationHeader, FLASH_FN_ACTIVATE_UPLOAD, kFrameReplyCapacity,
                              false, true, kActivationReplyMinimum)) {
        session.Fail(FwUpdErrActivation);
        return;
    }
    {
        AdvancedFrames advanced(engine);
        const std::string version(given.part.FirmwareVersion());
        const auto& info = session.reader().GetReaderInfo();
        for (const std::uint8_t address : DevicesOfType(info, bus.deviceType)) {
            const BusDevice device{address, bus.classCode, bus.busKind};
            if (!FlashDevice(session, bus, device, version) || engine.cancelRequested) {
                break;
            }
        }
        session.SetTransport({});
    }
    if (!engine.runFailed && !engine.cancelRequested) {
        engine.SetLastError(0);
    }
    // The reader's side of the class is reset whatever happened to the devices; its good
    // answer closes its line with the run's outcome.
    if (bus.classResetHeader != nullptr &&
        !session.RunFrameStep(bus.classResetHeader, FLASH_FN_RESET, kFinalFrameReplyCapacity, false,
                              false)) {
        engine.runFailed = true;
        session.ReportReady();
        return;
    }
    if (engine.runFailed) {
        session.Line("failed");
        return;
    }
    session.Line("OK");
    session.ReportReady();
}

constexpr BusClass kHbnGh420{1,
                             FLASH_TARGET_HBN,
                             2,
                             "HBN",
                             "0. Step: Activate File Upload of HBN...",
                             "1. Step: Start the Flash Loader in the Reader...",
                             "5. Step: Reset Bootloader...",
                             "Waiting for reboot of Reader...",
                             "Reader",
                             "6. Step: Reset Bootloader of HBN..."};
constexpr BusClass kHbnGh425B{1,
                              FLASH_TARGET_HBN,
                              2,
                              "HBN",
                              "0. Step: Activate File Upload of HBN...",
                              "1. Step: Start the Flash Loader in the HBN...",
                              "5. Step: Reset Bootloader of HBN...",
                              "Waiting for reboot of HBN...",
                              "HBN",
                              "6. Step: Reset Bootloader of Reader..."};
constexpr BusClass kLedGh425B{3,
                              FLASH_TARGET_LEDC,
                              2,
                              "LED-Controller",
                              "0. Step: Activate File Upload of LED-Controller...",
                              "1. Step: Start the Flash Loader in the LED-Controller...",
                              "5. Step: Reset Bootloader of LED-Controller...",
                              "Waiting for reboot of LED-Controller...",
                              "LED-Controller",
                              "6. Step: Reset Bootloader of Reader..."};
constexpr BusClass kHwnYocU45{4,
                              FLASH_TARGET_HWN,
                              1,
                              "HWN-Controller",
                              "0. Step: Activate File Upload of HWN-Controller...",
                              "1. Step: Start the Flash Loader in the HWN-Controller...",
                              "5. Step: Reset Bootloader of HWN-Controller...",
                              "Waiting for reboot of HWN-Controller...",
                              "HWN-Controller",
                              nullptr};

}  // namespace

void QSDM_FwUpdModule::UpdateHbn_GH420(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                       std::span<const std::uint8_t> image,
                                       const FlashFlags& flags) {
    RunBusProcedure(engine, {part, image, flags}, kHbnGh420);
}

void QSDM_FwUpdModule::UpdateHbn_GH425B(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                        std::span<const std::uint8_t> image,
                                        const FlashFlags& flags) {
    RunBusProcedure(engine, {part, image, flags}, kHbnGh425B);
}

void QSDM_FwUpdModule::UpdateLedController_GH425B(QSDM_FwUpdModule& engine,
                                                  FwUpdControllerPart& part,
                                                  std::span<const std::uint8_t> image,
                                                  const FlashFlags& flags) {
    RunBusProcedure(engine, {part, image, flags}, kLedGh425B);
}

void QSDM_FwUpdModule::UpdateHwnController_YOCU45(QSDM_FwUpdModule& engine,
                                                  FwUpdControllerPart& part,
                                                  std::span<const std::uint8_t> image,
                                                  const FlashFlags& flags) {
    RunBusProcedure(engine, {part, image, flags}, kHwnYocU45);
}
