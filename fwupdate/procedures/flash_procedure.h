// The flash procedures as the update sequencer sees them: one calling convention for all of
// them, an ID per procedure, and the table that gives each ID its entry point.
//
// A flash procedure writes one controller part of the firmware file into the connected reader
// (or into a controller behind it). It runs to its end on the update worker and leaves its
// outcome in the engine: the engine's last error (0 success, a negative code, or a reader
// status of a failed closing read) and runFailed, which it sets on every failure other than a
// cancellation. It polls the engine's cancelRequested in all of its waits.
//
// A procedure that is not built yet has a null entry; the sequencer then refuses the part as
// a controller that this version cannot update.
//
// Thread-safety: the table is a plain value; a procedure runs on the update worker only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

class QSDM_FwUpdModule;
struct FwUpdControllerPart;

// What the sequencer decided for the part besides its image. The engine's fields of the same
// meaning (noResetInBetween, currentPartHasBank, currentBank) hold the same values during the
// call.
struct FlashFlags {
    // The reader must come back ready after this part (more parts follow, or a Repeat run).
    bool noResetInBetween = false;
    // The part carries a firmware bank number (FPGA and RF-controller parts only).
    bool hasBank = false;
    // The bank of the part: its bank number, or for access-controller parts of a file with
    // several of them the 1-based occurrence; 0 without one.
    std::uint32_t bank = 0;
};

// `image` is the part's data buffer: the decoded byte image where the sequencer decoded one,
// else the bytes that the file holds (empty for a part with partitions).
using FlashProcedure = void (*)(QSDM_FwUpdModule& engine, FwUpdControllerPart& part,
                                std::span<const std::uint8_t> image, const FlashFlags& flags);

// Every flash procedure of the engine, grouped by the controller they flash.
enum class FlashProcedureId : std::uint8_t {
    // FPGA
    kUpdateFpga_GH420,
    kUpdateFpga_GH425B,
    kUpdateRfcFpga_GH425A,
    // RF controller
    kUpdateRfc_YOC,
    kUpdateRfc_KE61,
    kUpdateRfc_GH420,
    kUpdateRfc_GH425B,
    kUpdateRfcBanks_GH412,
    kUpdateRfc_DW07,
    kUpdateRfc_DKW63,
    kUpdateRfc_DKW71,
    kUpdateRfc_TBJ63,
    kUpdateRfc_TBJ71,
    kUpdateRfc_KDR14,
    kUpdateRfc_KDR13,
    kUpdateRfc_KDR16,
    kUpdateRfc_DoorWise,
    kUpdateRfc_DoorWiseHighEnd,
    kUpdateRfcViaBootloaderTerminal,
    // Access controller
    kUpdateAcc,
    kUpdateAcc_GH425A,
    kUpdateAccPartitions_GH425A,
    // Bootloader
    kUpdateBl_GH425B,
    kUpdateBl_GH412,
    kUpdateBl_DKW71,
    kUpdateBl_TBJ71,
    kUpdateBl_KDR18,
    kUpdateBl_KDR16,
    // Keyboard, people counter, WLAN module, controllers on the reader's bus, module banks
    kUpdateKeyboard_KDR18,
    kUpdateHbn_GH420,
    kUpdateHbn_GH425B,
    kUpdateWlanModule_TBJ71,
    kUpdateLedController_GH425B,
    kUpdateHwnController_YOCU45,
    kUpdateSveJotaBank,
};

inline constexpr std::size_t kFlashProcedureCount =
    static_cast<std::size_t>(FlashProcedureId::kUpdateSveJotaBank) + 1;

// Entry points by FlashProcedureId; null for a procedure that this version does not have.
class FlashProcedureTable {
public:
    FlashProcedure& operator[](FlashProcedureId id) { return entries_[Index(id)]; }
    FlashProcedure operator[](FlashProcedureId id) const { return entries_[Index(id)]; }

private:
    static constexpr std::size_t Index(FlashProcedureId id) { return static_cast<std::size_t>(id); }

    std::array<FlashProcedure, kFlashProcedureCount> entries_{};
};

// The procedures built into the engine.
FlashProcedureTable BuiltInFlashProcedures();
