// UpdateSequencer: one update of the connected reader with the engine's parsed firmware file,
// as QSDM_FwUpdModule::ProcessUpdates runs it. It walks the file's update list, picks the part
// of each entry, decodes its image where the flash procedure wants one, decides whether the
// reader must come back ready after the part, and runs the procedure for the part's controller
// type on the reader's type (flash_dispatch.h). After the last part the closing phase reads the
// reader's update result and a possible activation demand, resets the reader's CPU when its
// configuration was reset, and sounds three beeps.
//
// Outcome: 0 after a complete run, 0x17 when the reader demands a firmware activation (also a
// complete run), otherwise the failure, which is then also the engine's last error, with
// runFailed set. A run fails when a part cannot be chosen (-425), its image not decoded, its
// controller not updated by this version (-402), a procedure fails (its last error, a reader
// status among them, or -413 when it reported a failure without a code), or the user cancels
// (-417). A failed LED or HWN controller lets the run go on with the next part, and the run
// then ends with that failure after the closing phase. A part for a controller that the
// reader type does not have is passed over with a line that names the controller and the
// reader; a run that passes parts over so and flashes none ends with -402 before the closing
// phase.
//
// Thread-safety: runs on the update worker (or the thread of a direct run); the engine's
// thread rules apply.
#pragma once

#include <cstdint>

#include "fwupdate/sequencer/flash_dispatch.h"

class QSDM_FwUpdModule;
struct FwUpdControllerPart;

class UpdateSequencer {
public:
    explicit UpdateSequencer(QSDM_FwUpdModule& engine) : engine_(engine) {}

    int Run();

private:
    // 0 to go on with the next entry, else the failure that ends the run.
    int ProcessEntry(std::uint32_t controllerType);
    // The part of the entry; null after a failure (-425) or when the file has none (skip).
    FwUpdControllerPart* SelectPart(std::uint32_t controllerType, int& failure);
    bool BootloaderNeeded(const FwUpdControllerPart& part);
    void ReportControllerNotFitted(std::uint32_t controllerType);
    int DecodeImage(ImageDecoding decoding, const FwUpdControllerPart& part);
    bool MustComeBackReady(ResetRule rule) const;
    int RunProcedure(const FlashStep& step, FwUpdControllerPart& part);
    // Leaves `code` as the engine's last error with runFailed set and returns it.
    int Fail(int code);

    // The closing phase (closing_phase.cpp): 0 or 0x17, or -417 when cancelled in its pause.
    int ClosingPhase();
    bool ShouldReadUpdateResult(int& failure);
    int ConfirmBluetoothReconnect();
    void ReportUpdateResult();
    bool ActivationDemanded();
    void ResetAfterFactoryDefaults();

    QSDM_FwUpdModule& engine_;
    std::uint32_t readerType_ = 0;
    // Parts of the FPGA, RF-controller and access-controller types already taken.
    int occurrences_[3] = {};
    bool bootloaderNeeded_ = false;
    // The first failure of a controller whose failure lets the run go on.
    int deviceFailure_ = 0;
    // Procedures run so far, and whether a part was passed over for a missing controller.
    int proceduresRun_ = 0;
    bool partPassedOver_ = false;
};
