/*
 * Runs one firmware update of the connected reader. Run walks a copy of the update list, and
 * ProcessEntry handles each entry in turn. For each entry it picks the part with SelectPart, asks
 * SelectFlashStep what to do with it, checks whether a bootloader part is needed, decodes the
 * image and sets noResetInBetween before RunProcedure calls the engine's procedure. Shared state
 * lives in the engine (controllerIndex, the bank fields, the last error, runFailed) and in the
 * sequencer's counters. Most failures go through Fail. The first LED or HWN failure is held back
 * until the closing phase has run.
 */
#include "fwupdate/sequencer/update_sequencer.h"

#include <iterator>
#include <string>

#include "datamodel/qsdm_base.h"
#include "fwupdate/fwupd_module.h"
#include "fwupdate/port_handle_kind.h"
#include "fwupdate/text_format.h"
#include "fwupdate/version_text.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "xml/fw_update_error_codes.h"
#include "xml/fw_update_records.h"

namespace {

// These are the procedures whose failure does not end the run; RunProcedure keeps their first
// failure in deviceFailure_ and goes on with the next part.
bool IsLedOrHwnController(FlashProcedureId procedure) {
    return procedure == FlashProcedureId::kUpdateLedController_GH425B ||
           procedure == FlashProcedureId::kUpdateHwnController_YOCU45;
}

// Bootloader version 2.0 of reader type 55 updates its bootloader over USB and TCP/IP too.
constexpr std::uint32_t kDkw71NetworkBootloader = MakeFirmwareVersion(2, 0, 0);
// Reader type 64 below this firmware always takes the bootloader of the file.
constexpr std::uint32_t kTbj71FirstFirmwareWithOwnBootloader = MakeFirmwareVersion(1, 1, 0);

// The controllers that some reader types lack, as the skip line names them.
const char* ControllerName(std::uint32_t controllerType) {
    switch (controllerType) {
        case kFwControllerFpga:
            return "FPGA";
        case kFwControllerBootloader:
            return "Bootloader";
        case kFwControllerKeyboard:
            return "Keyboard Controller";
        case kFwControllerHbn:
            return "Gate People Counter Controller";
        case kFwControllerWlan:
            return "WLAN Module";
        case kFwControllerLed:
            return "Gate LED-Controller";
        case kFwControllerHwn:
            return "UHF People Counter Controller";
        default:
            return "Controller";
    }
}

}  // namespace

// A fresh sequencer is built for each call, so the occurrence counts, the cached bootloader
// decision, the held failure and the procedure count start at zero for every run.
int QSDM_FwUpdModule::ProcessUpdates() {
    return UpdateSequencer(*this).Run();
}

int UpdateSequencer::Run() {
    readerType_ = engine_.readerObject->GetReaderType();
    // This counts parts in the file, not entries in the update list; MustComeBackReady reads it as
    // a file with several parts.
    engine_.severalUpdates = engine_.Parts().size() > 1;
    engine_.controllerIndex = 0;
    // A copy: a procedure may not change the list, but the loop must not depend on that.
    const std::vector<std::uint32_t> updateList = engine_.UpdateList();
    for (const std::uint32_t controllerType : updateList) {
        if (engine_.cancelRequested) {
            return Fail(FwUpdErrUserCanceled);
        }
        if (const int failure = ProcessEntry(controllerType); failure != 0) {
            return failure;
        }
    }
    if (engine_.cancelRequested) {
        return Fail(FwUpdErrUserCanceled);
    }
    // A run that flashed nothing still reaches the closing phase when its entries were only
    // skipped, had no part or needed no bootloader. Only a passed-over part turns it into -402.
    if (proceduresRun_ == 0 && partPassedOver_) {
        // Nothing of the file fits this reader: no success to report, and nothing to close.
        return Fail(FwUpdErrUnsupportedControllerType);
    }
    const int result = ClosingPhase();
    if (result < 0) {
        return result;
    }
    // A negative closing result is returned first; otherwise a held LED or HWN failure takes the
    // place of a 0 or 0x17.
    if (deviceFailure_ != 0) {
        return Fail(deviceFailure_);
    }
    return result;
}

int UpdateSequencer::ProcessEntry(std::uint32_t controllerType) {
    // The bank fields are cleared for each entry, so that an entry of another type does not carry
    // the previous FPGA, RFC or access-controller bank.
    engine_.currentPartHasBank = false;
    engine_.currentBank = 0;
    int failure = 0;
    FwUpdControllerPart* part = SelectPart(controllerType, failure);
    // A null part with failure still 0 means the file has no part of this type: the entry is
    // skipped without a heading and without being counted.
    if (part == nullptr) {
        return failure;
    }
    // This is cleared before any early return, so a part that is not flashed never keeps the
    // previous part's value.
    engine_.noResetInBetween = false;
    engine_.AppendUpdateLog("", true);
    // This counts every entry that has a part, passed-over and skipped ones included;
    // MustComeBackReady compares it with the part count.
    ++engine_.controllerIndex;
    if (engine_.controllerIndex > 1) {
        engine_.ReportAndLogLine("");
    }
    // The heading depends on the update list's length, so two entries give "Update 1:" and "Update
    // 2:".
    if (engine_.UpdateList().size() > 1) {
        engine_.ReportAndLogLine(
            ("Update " + std::to_string(engine_.controllerIndex) + ":").c_str());
    }

    const ReaderInfo& info = engine_.readerInfo;
    const DispatchFacts facts{part->hasPartitions, (info.rfcHardwareType & 0x80) != 0,
                              info.WasRead(0x05)};
    const FlashStep step = SelectFlashStep(controllerType, readerType_, facts);
    switch (step.kind) {
        case FlashStepKind::kNotFitted:
            ReportControllerNotFitted(controllerType);
            partPassedOver_ = true;
            return 0;
        case FlashStepKind::kSkip:
            return 0;
        case FlashStepKind::kUnsupported:
            return Fail(FwUpdErrUnsupportedControllerType);
        case FlashStepKind::kFlash:
            break;
    }
    // The bootloader question is asked only after the dispatch allowed a flash, and a part found
    // not needed counts as done, not as a failure.
    if (step.onlyWhenBootloaderNeeded && !BootloaderNeeded(*part)) {
        engine_.ReportAndLogLine("Firmware Update of BL not nessesary");
        return 0;
    }
    // With reuseDecodedImage set, no decoding runs whatever the step asks for. A negative decoder
    // result ends the run with that code.
    if (!engine_.reuseDecodedImage) {
        if (const int result = DecodeImage(step.decoding, *part); result < 0) {
            return Fail(result);
        }
    }
    // This is set after decoding; RunProcedure passes it to the procedure inside its flags.
    engine_.noResetInBetween = MustComeBackReady(step.resetRule);
    if (step.procedure == FlashProcedureId::kUpdateSveJotaBank) {
        engine_.currentJotaType = static_cast<int>(controllerType);
    }
    return RunProcedure(step, *part);
}

FwUpdControllerPart* UpdateSequencer::SelectPart(std::uint32_t controllerType, int& failure) {
    // Parts can hold several parts of one controller type, and equal_range gives the run of them.
    auto [first, last] = engine_.Parts().equal_range(controllerType);
    const auto count = std::distance(first, last);
    if (count == 0) {
        return nullptr;
    }
    const bool fpgaOrRfc =
        controllerType == kFwControllerFpga || controllerType == kFwControllerRfc;
    FwUpdControllerPart* part = first->second.get();
    if (count > 1) {
        // Only FPGA, RFC and access controller may have several parts. Any other type with two
        // ends the run with -425.
        if (!fpgaOrRfc && controllerType != kFwControllerAcc) {
            failure = Fail(FwUpdErrMultipleBanks);
            return nullptr;
        }
        // Each repeat of the type in the update list takes the next part: the first entry takes
        // part 0 and the second takes part 1. An entry beyond the last part fails with -425.
        int& occurrence = occurrences_[controllerType - 1];
        if (occurrence >= count) {
            failure = Fail(FwUpdErrMultipleBanks);
            return nullptr;
        }
        part = std::next(first, occurrence)->second.get();
        ++occurrence;
        // Access-controller parts get their bank from their place, so the second access entry
        // flashes its part as bank 2.
        if (controllerType == kFwControllerAcc) {
            part->bankNumber = static_cast<std::uint32_t>(occurrence);
            engine_.currentBank = occurrence;
        }
    }
    // For FPGA and RFC the bank comes from the part itself, whether the file has one part of the
    // type or several.
    if (fpgaOrRfc) {
        engine_.currentBank = static_cast<int>(part->bankNumber);
        engine_.currentPartHasBank = part->hasBank;
    }
    return part;
}

bool UpdateSequencer::BootloaderNeeded(const FwUpdControllerPart& part) {
    // Only a positive answer sticks: once a bootloader is needed, every later bootloader part of
    // the run is flashed. A negative answer is worked out again on each call.
    if (bootloaderNeeded_) {
        return true;
    }
    const ReaderInfo& info = engine_.readerInfo;
    // An unread page leaves a version unknown, and an unknown version is never "below".
    const bool bootloaderKnown = info.WasRead(0x05);
    const std::uint32_t bootloader =
        MakeFirmwareVersion(info.bootFirmwareVersion[0], info.bootFirmwareVersion[1], 0);
    bool needed = false;
    // Type 55 needs the part when the file holds only it, or over USB or TCP/IP when its known
    // bootloader is exactly 2.0.
    if (readerType_ == 55) {
        const PortHandleKind port = KindOfPortHandle(engine_.readerObject->GetPortHandle());
        const bool networkPort = port == PortHandleKind::kUsb || port == PortHandleKind::kTcp;
        needed = engine_.Parts().size() == 1 ||
                 (networkPort && bootloaderKnown && bootloader == kDkw71NetworkBootloader);
    } else {
        // Only major and minor are compared. Bootloader 1.3 against part version "1.4.0" gives 1.3
        // < 1.4, so the part is needed. A version text with a single number never counts as newer.
        const VersionNumbers offered = ParseVersionText(part.FirmwareVersion());
        const bool olderThanOffered =
            bootloaderKnown && offered.count >= 2 &&
            bootloader < MakeFirmwareVersion(offered.major, offered.minor, 0);
        // RF-controller firmware below 1.1, from page 0x00, makes the part needed whatever the
        // bootloader version.
        const bool oldFirmware =
            info.WasRead(0x00) &&
            MakeFirmwareVersion(info.rfcFirmwareVersion[0], info.rfcFirmwareVersion[1], 0) <
                kTbj71FirstFirmwareWithOwnBootloader;
        needed = engine_.RepeatOptionGiven() || olderThanOffered || oldFirmware;
    }
    bootloaderNeeded_ = needed;
    return needed;
}

void UpdateSequencer::ReportControllerNotFitted(std::uint32_t controllerType) {
    const std::string model = QSDM_Base::ReaderTypeName(static_cast<int>(readerType_));
    // Without a model name the text reads "reader type 64"; with one, the name follows in
    // brackets.
    const std::string reader = model.empty()
                                   ? FormatText("reader type %u", readerType_)
                                   : FormatText("reader type %u (%s)", readerType_, model.c_str());
    engine_.ReportAndLogLine(FormatText("Firmware Update of %s skipped: %s has no such controller",
                                        ControllerName(controllerType), reader.c_str())
                                 .c_str());
}

int UpdateSequencer::DecodeImage(ImageDecoding decoding, const FwUpdControllerPart& part) {
    const unsigned type = part.controllerType;
    switch (decoding) {
        case ImageDecoding::kNone:
            return 0;
        case ImageDecoding::kS2:
            return engine_.DecodeSRecordS2(type, false, 0);
        case ImageDecoding::kS3:
            return engine_.DecodeSRecordS3(type, false, 0);
        case ImageDecoding::kS3ByBank:
            // Only kS3ByBank hands the part's own bank flag and number to the decoder.
            return engine_.DecodeSRecordS3(type, part.hasBank, static_cast<int>(part.bankNumber));
        case ImageDecoding::kIntelHex:
            return engine_.DecodeIntelHex(type);
    }
    // This is reached only for a value outside the enumeration, which decodes nothing.
    return 0;
}

bool UpdateSequencer::MustComeBackReady(ResetRule rule) const {
    // controllerIndex already counts this part: with three parts, the third sees 3 < 3 as false
    // and is the last.
    const bool morePartsFollow = engine_.controllerIndex < static_cast<int>(engine_.Parts().size());
    switch (rule) {
        case ResetRule::kStandard:
            // Take three parts without Repeat: parts 1 and 2 must come back ready, part 3 need
            // not. A one-part file never needs to.
            return engine_.repeatRequested || (engine_.severalUpdates && morePartsFollow);
        case ResetRule::kAccess:
            // This differs from kStandard only in a one-part file, where the reader must come back
            // ready.
            return engine_.repeatRequested || !engine_.severalUpdates || morePartsFollow;
        case ResetRule::kClear:
            return false;
    }
    return false;
}

int UpdateSequencer::RunProcedure(const FlashStep& step, FwUpdControllerPart& part) {
    // A null table entry means this build has no procedure for the controller. The run fails with
    // -402 and nothing is counted.
    const FlashProcedure procedure = engine_.flashProcedures[step.procedure];
    if (procedure == nullptr) {
        // Refused rather than pretended: this version has no procedure for the controller.
        return Fail(FwUpdErrUnsupportedControllerType);
    }
    // The count goes up before the call, so even a failed LED or HWN part keeps Run from reporting
    // the file as unsupported.
    ++proceduresRun_;
    // Each procedure is judged by its own outcome alone.
    engine_.SetLastError(0);
    engine_.runFailed = false;
    const FlashFlags flags{engine_.noResetInBetween, engine_.currentPartHasBank,
                           static_cast<std::uint32_t>(engine_.currentBank)};
    procedure(engine_, part, part.data, flags);

    int outcome = engine_.GetLastError();
    // On cancel, a negative code from the procedure is kept; 0 or a positive status becomes -417.
    if (engine_.cancelRequested) {
        return Fail(outcome < 0 ? outcome : FwUpdErrUserCanceled);
    }
    if (outcome == 0 && engine_.runFailed) {
        // A step failed without leaving a code (a controller that did not reset, say).
        outcome = FwUpdErrFlash;
    }
    if (outcome == 0) {
        return 0;
    }
    if (IsLedOrHwnController(step.procedure)) {
        // Only the first such failure is kept. The engine's error is then cleared so the next part
        // starts clean and the run goes on.
        if (deviceFailure_ == 0) {
            deviceFailure_ = outcome;
        }
        engine_.SetLastError(0);
        engine_.runFailed = false;
        return 0;
    }
    return Fail(outcome);
}

// Callers return this value directly, so the code they return matches the engine's last error.
int UpdateSequencer::Fail(int code) {
    engine_.SetLastError(code);
    engine_.runFailed = true;
    return code;
}
