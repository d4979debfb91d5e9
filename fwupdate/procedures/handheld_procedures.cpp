// The procedures of the handheld readers, which need the user at the device: TBJ71 (type 64)
// flashes its RF controller, its bootloader and its WLAN module, TBJ63 (types 62 and 63) its
// RF controller. The user presses the reader's button to start or finish an update, or waits
// while the WLAN module installs its image on its own; a prompt says so for as long as the
// wait lasts.
#include <cstdint>
#include <span>
#include <string>

#include "fwupdate/fwupd_constants.h"
#include "fwupdate/fwupd_module.h"
#include "fwupdate/port_handle_kind.h"
#include "fwupdate/procedures/flash_session.h"
#include "fwupdate/procedures/rfc_procedure_start.h"
#include "fwupdate/text_format.h"
#include "fwupdate/version_text.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "xml/fw_update_records.h"

namespace {

constexpr std::uint8_t kSoftwareVersion = 0x65;
constexpr std::uint8_t kBaudRateProbe = 0x52;
constexpr std::uint8_t kCpuPage = 0x12;
// The package lengths the loaders of the handheld readers may announce.
constexpr int kTbj71MaxPacketLength = 4000;
constexpr int kTbj63MaxPacketLength = 256;
// The WLAN module installs its image on its own after the upload, which "can take several
// minutes"; the wait allows five.
constexpr int kInternalUpdateLimitSeconds = 300;

// The RF controller's flash size in KB (page 0x12 bytes 4-7, big-endian); 0 when unread.
std::uint32_t RfcFlashKb(const ReaderInfo& info) {
    if (!info.WasRead(kCpuPage)) {
        return 0;
    }
    const std::uint8_t* size = info.rfcCpuInfo + 4;
    return (std::uint32_t{size[0]} << 24) | (std::uint32_t{size[1]} << 16) |
           (std::uint32_t{size[2]} << 8) | size[3];
}

// TBJ71 readers with firmware above 0.11.0, a bootloader above 2.3 and at least 1 MB of flash
// ask for the button once the image is in and keep their connection through the loader's
// start; older ones ask before the loader starts and re-connect after it.
bool TakesLatePrompt(const ReaderInfo& info) {
    const std::uint8_t* firmware = info.rfcFirmwareVersion;
    const bool newFirmware =
        firmware[0] > 0 || firmware[1] > 11 || (firmware[1] == 11 && firmware[2] > 0);
    const std::uint8_t* boot = info.bootFirmwareVersion;
    const bool newBootloader = boot[0] > 2 || (boot[0] == 2 && boot[1] > 3);
    constexpr std::uint32_t kLargeFlashKb = 1024;
    return newFirmware && newBootloader && RfcFlashKb(info) >= kLargeFlashKb;
}

// The write plan of the TBJ71 bootloader and WLAN module: numbered packages, half the loader's
// time-out after the delete, a one-second pause and on TCP/IP a re-connection before a repeat.
WritePlan Tbj71ModulePlan() {
    WritePlan plan;
    plan.activationHeader = "1. Step: Activate File Upload...";
    plan.deleteHeader = "2. Step: Delete Flash...";
    plan.uploadHeader = "3. Step: Upload and flash Data...";
    plan.activation.maxPacketLength = kTbj71MaxPacketLength;
    plan.numberedPackages = true;
    plan.halfTimeoutAfterDelete = true;
    plan.reconnectBeforeRepeat = true;
    plan.pauseBeforeRepeatMs = 1000;
    return plan;
}

// The bootloader and the WLAN module of a TBJ71: they differ in the target, the version line,
// the last loader step and the wait after it.
struct Tbj71Module {
    FlashTarget target;
    std::string announcement;
    WritePlan write;
    // The last step starts the module's internal update instead of resetting the loader.
    bool internalUpdate;
    RestartWaitPlan wait;
};

// Neither needs the loader started nor a button to begin; a prompt asks the user to finish or
// to wait while the reader comes back.
void RunTbj71Module(QSDM_FwUpdModule& engine, const PartToFlash& given, Tbj71Module& module) {
    FlashSession session(engine, module.target);
    if (!session.TakeSinglePart(given.part, given.image, given.flags.hasBank)) {
        return;
    }
    session.Begin();
    session.Line(module.announcement);
    if (!session.Pause(1000) || !session.WriteImage(module.write)) {
        return;
    }
    const bool ended = module.internalUpdate
                           ? session.StartInternalUpdate("4. Step: Start internal Update...")
                           : session.ResetBootloader("4. Step: Reset Bootloader...");
    module.wait.initialPauseMs = 5000;
    if (!ended || !session.WaitForReaderRestart(module.wait)) {
        return;
    }
    session.SettleOutcome();
    session.ReportReady();
}

}  // namespace

void QSDM_FwUpdModule::UpdateRfc_TBJ71(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                       std::span<const std::uint8_t> image,
                                       const FlashFlags& flags) {
    FlashSession session(engine, FLASH_TARGET_RFC);
    if (!PrepareRfcUpdate(session, {part, image, flags})) {
        return;
    }
    const bool latePrompt = TakesLatePrompt(engine.readerInfo);
    if (!session.WaitForCpuReset(kSoftwareVersion)) {
        return;
    }
    if (!latePrompt && !session.WaitForButtonPress(FWUPD_PROMPT_POWER_ON_TO_START)) {
        return;
    }
    if (!session.StartFlashLoader()) {
        return;
    }
    constexpr ReenumerationPlan kAfterLoaderStart{
        .counted = false, .tcp = true, .pauseMs = 10000, .limitSeconds = 60};
    if (!latePrompt && !session.WaitForReenumeration(kAfterLoaderStart)) {
        return;
    }
    WritePlan plan;
    plan.activation.maxPacketLength = kTbj71MaxPacketLength;
    plan.numberedPackages = true;
    plan.halfTimeoutAfterDelete = true;
    plan.reconnectBeforeRepeat = true;
    plan.repeatFailedActivation = true;
    plan.pauseBeforeRepeatMs = 5000;
    if (!session.Pause(5000) || !session.WriteImage(plan)) {
        return;
    }
    if (latePrompt && !session.WaitForButtonPress(FWUPD_PROMPT_POWER_ON_TO_START)) {
        return;
    }
    if (!session.ResetBootloader()) {
        return;
    }
    RestartWaitPlan wait;
    wait.initialPauseMs = 0;
    wait.limitSeconds = 60;
    wait.promptTemplate = FWUPD_PROMPT_POWER_ON_TO_FINISH;
    wait.closedPortStep = "Waiting for end of internal Update...";
    wait.closedPortPauseMs = 10000;
    if (!session.WaitForReaderRestart(wait)) {
        return;
    }
    session.SettleOutcome();
    // Also after a reader that did not come back: the read tells nothing then, and harms
    // nothing.
    session.CheckUpdateMessage(false);
}

void QSDM_FwUpdModule::UpdateRfc_TBJ63(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                       std::span<const std::uint8_t> image,
                                       const FlashFlags& flags) {
    FlashSession session(engine, FLASH_TARGET_RFC);
    if (!PrepareRfcUpdate(session, {part, image, flags})) {
        return;
    }
    // Only a reader on its serial line needs the button to start its loader.
    if (KindOfPortHandle(session.reader().GetPortHandle()) == PortHandleKind::kSerial &&
        (!session.WaitForCpuReset(kBaudRateProbe) ||
         !session.WaitForButtonPress(FWUPD_PROMPT_PRESS_SCAN_BUTTON))) {
        return;
    }
    constexpr ReenumerationPlan kCountedUsb{.counted = true, .limitSeconds = 20};
    if (!session.StartFlashLoader() || !session.WaitForReenumeration(kCountedUsb) ||
        !session.Pause(1000)) {
        return;
    }
    WritePlan plan;
    plan.activation.maxPacketLength = kTbj63MaxPacketLength;
    plan.numberedPackages = true;
    if (!session.WriteImage(plan) || !session.ResetBootloader()) {
        return;
    }
    session.RestoreSavedTimeout();
    // The reader is looked for only on USB; serial lines and TCP/IP sockets stay as they are.
    if (!session.WaitForReenumeration(kCountedUsb) || !session.Pause(1000)) {
        return;
    }
    session.SettleOutcome();
    session.CheckUpdateMessage(false);
}

void QSDM_FwUpdModule::UpdateBl_TBJ71(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                      std::span<const std::uint8_t> image,
                                      const FlashFlags& flags) {
    // Numbers that the part's version text does not give show as 0.
    const VersionNumbers offered = ParseVersionText(part.FirmwareVersion());
    const std::uint8_t* running = engine.readerInfo.bootFirmwareVersion;
    Tbj71Module module{.target = FLASH_TARGET_BL,
                       .announcement = FormatText(
                           "Firmware Update of BL from V%d.%d to V%d.%d", running[0], running[1],
                           static_cast<int>(offered.major), static_cast<int>(offered.minor)),
                       .write = Tbj71ModulePlan(),
                       .internalUpdate = false,
                       .wait = {}};
    module.wait.promptTemplate = FWUPD_PROMPT_POWER_ON_TO_FINISH;
    RunTbj71Module(engine, {part, image, flags}, module);
}

void QSDM_FwUpdModule::UpdateWlanModule_TBJ71(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                              std::span<const std::uint8_t> image,
                                              const FlashFlags& flags) {
    // Page 0x09: three big-endian 16-bit numbers.
    const std::uint8_t* version = engine.readerInfo.wlanModuleInfo;
    const auto number = [version](int index) {
        return (version[2 * index] << 8) | version[2 * index + 1];
    };
    const std::string offered(part.FirmwareVersion());
    Tbj71Module module{
        .target = FLASH_TARGET_WLAN,
        .announcement = FormatText("Firmware Update of WLAN-Modul from V%d.%d.%d to V%s", number(0),
                                   number(1), number(2), offered.c_str()),
        .write = Tbj71ModulePlan(),
        .internalUpdate = true,
        .wait = {}};
    module.write.quietAbandonAfterLostAnswer = true;
    module.wait.header = "Waiting for end of internal Update and reboot of Reader...";
    module.wait.promptTemplate = FWUPD_PROMPT_INTERNAL_UPDATE;
    module.wait.limitSeconds = kInternalUpdateLimitSeconds;
    RunTbj71Module(engine, {part, image, flags}, module);
}
