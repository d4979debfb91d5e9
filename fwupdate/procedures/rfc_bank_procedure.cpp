// The RF-controller procedure of the long-range and module readers whose firmware file may
// hold one RF-controller part per firmware bank (types 45, 46, 91, 101, 130, 131, 351, 607,
// 863). The sequencer calls it once per part; a banked call flashes the part of the engine's
// current bank. Otherwise it runs as the DKW63 procedure does, with its own activation request
// (the bank form, or the reader's revision and assembly), numbered packages and a longer port
// time-out.
#include <cstdint>
#include <vector>

#include "fwupdate/fwupd_module.h"
#include "fwupdate/procedures/flash_session.h"
#include "fwupdate/text_format.h"
#include "xml/fw_update_error_codes.h"
#include "xml/fw_update_records.h"

namespace {

// The part of the current call, or null with the failure reported. A bank must be named by
// one part only: a file with two parts of one bank would flash the first twice and the second
// never, so it is refused before anything is sent.
const FwUpdControllerPart* ChooseBankPart(FlashSession& session, const FlashFlags& flags) {
    QSDM_FwUpdModule& engine = session.engine();
    const auto [first, last] = engine.Parts().equal_range(kFwControllerRfc);
    if (first == last) {
        session.Line("No Controller info in map");
        session.Fail(FwUpdErrWrongControllerType);
        return nullptr;
    }
    const FwUpdControllerPart* chosen = nullptr;
    int parts = 0;
    int sameBank = 0;
    for (auto it = first; it != last; ++it) {
        ++parts;
        const FwUpdControllerPart& candidate = *it->second;
        if (flags.hasBank && candidate.hasBank && candidate.bankNumber == flags.bank) {
            ++sameBank;
            if (chosen == nullptr) {
                chosen = &candidate;
            }
        }
    }
    if (!flags.hasBank && parts == 1) {
        return first->second.get();
    }
    if (chosen == nullptr || sameBank > 1) {
        session.Line("Multiple firmware banks not supported");
        session.Fail(FwUpdErrMultipleBanks);
        return nullptr;
    }
    return chosen;
}

}  // namespace

void QSDM_FwUpdModule::UpdateRfcBanks_GH412(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                            std::span<const std::uint8_t> image,
                                            const FlashFlags& flags) {
    FlashSession session(engine, FLASH_TARGET_RFC);
    const FwUpdControllerPart* chosen = ChooseBankPart(session, flags);
    if (chosen == nullptr) {
        return;
    }
    // The sequencer prepared the image of the part it handed over; that is the chosen one
    // whenever the file names each bank once.
    session.TakePart(*chosen,
                     chosen == &part ? image : std::span<const std::uint8_t>(chosen->data));
    session.Begin();
    if (flags.hasBank) {
        const std::string version(chosen->FirmwareVersion());
        session.Line(FormatText("Firmware Update of RFC (Bank %u) to V%s", chosen->bankNumber,
                                version.c_str()));
    } else {
        session.AnnounceUpdate();
    }
    if (!session.StartFlashLoader()) {
        return;
    }
    if (!session.WaitForReenumeration({.counted = false, .tcp = true, .pauseMs = 3000}) ||
        !session.Pause(5000)) {
        return;
    }
    WritePlan plan;
    plan.activation.fields = [banked = flags.hasBank](FlashSession& active,
                                                      std::vector<std::uint8_t>& fields) {
        const ReaderInfo& info = active.engine().readerInfo;
        if (banked) {
            fields.clear();
        } else if (info.readerRevision != 0 || info.readerAssembly != 0) {
            fields = {0x01, 0x03, info.readerRevision, info.readerAssembly};
        }
        return true;
    };
    plan.activation.timeoutPercent = 150;
    plan.numberedPackages = true;
    plan.pauseBeforeRepeatMs = 5000;
    if (!session.WriteImage(plan) || !session.ResetBootloader()) {
        return;
    }
    if (!session.WaitForReaderRestart({.initialPauseMs = 5000})) {
        return;
    }
    session.SettleOutcome();
    session.CheckUpdateMessage(false);
}
