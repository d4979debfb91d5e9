// The entry point of each flash procedure that the engine has. A procedure family adds its
// rows here; every other ID stays null and the sequencer refuses its parts.
#include "fwupdate/fwupd_module.h"
#include "fwupdate/procedures/flash_procedure.h"

FlashProcedureTable BuiltInFlashProcedures() {
    using enum FlashProcedureId;
    FlashProcedureTable table;
    // RF controller of the desktop readers and reader modules.
    table[kUpdateRfc_DKW63] = QSDM_FwUpdModule::UpdateRfc_DKW63;
    table[kUpdateRfc_DKW71] = QSDM_FwUpdModule::UpdateRfc_DKW71;
    table[kUpdateRfc_DW07] = QSDM_FwUpdModule::UpdateRfc_DW07;
    table[kUpdateRfc_KE61] = QSDM_FwUpdModule::UpdateRfc_KE61;
    table[kUpdateRfc_DoorWise] = QSDM_FwUpdModule::UpdateRfc_DoorWise;
    // RF controller through the loader's restart, with the bootloader wait, and by bank.
    table[kUpdateRfc_KDR14] = QSDM_FwUpdModule::UpdateRfc_KDR14;
    table[kUpdateRfc_KDR13] = QSDM_FwUpdModule::UpdateRfc_KDR13;
    table[kUpdateRfc_KDR16] = QSDM_FwUpdModule::UpdateRfc_KDR16;
    table[kUpdateRfc_DoorWiseHighEnd] = QSDM_FwUpdModule::UpdateRfc_DoorWiseHighEnd;
    table[kUpdateRfc_YOC] = QSDM_FwUpdModule::UpdateRfc_YOC;
    table[kUpdateRfc_GH425B] = QSDM_FwUpdModule::UpdateRfc_GH425B;
    table[kUpdateRfc_GH420] = QSDM_FwUpdModule::UpdateRfc_GH420;
    table[kUpdateRfcBanks_GH412] = QSDM_FwUpdModule::UpdateRfcBanks_GH412;
    // SVE.JOTA module banks.
    table[kUpdateSveJotaBank] = QSDM_FwUpdModule::UpdateSveJotaBank;
    // The reader's bootloader and keyboard controller, and the controllers on its bus.
    table[kUpdateBl_KDR18] = QSDM_FwUpdModule::UpdateBl_KDR18;
    table[kUpdateBl_KDR16] = QSDM_FwUpdModule::UpdateBl_KDR16;
    table[kUpdateBl_GH425B] = QSDM_FwUpdModule::UpdateBl_GH425B;
    table[kUpdateBl_DKW71] = QSDM_FwUpdModule::UpdateBl_DKW71;
    table[kUpdateBl_GH412] = QSDM_FwUpdModule::UpdateBl_GH412;
    table[kUpdateKeyboard_KDR18] = QSDM_FwUpdModule::UpdateKeyboard_KDR18;
    table[kUpdateHbn_GH420] = QSDM_FwUpdModule::UpdateHbn_GH420;
    table[kUpdateHbn_GH425B] = QSDM_FwUpdModule::UpdateHbn_GH425B;
    table[kUpdateLedController_GH425B] = QSDM_FwUpdModule::UpdateLedController_GH425B;
    table[kUpdateHwnController_YOCU45] = QSDM_FwUpdModule::UpdateHwnController_YOCU45;
    // Access controller, FPGA, and the combined RF-controller/FPGA image.
    table[kUpdateAcc] = QSDM_FwUpdModule::UpdateAcc;
    table[kUpdateAcc_GH425A] = QSDM_FwUpdModule::UpdateAcc_GH425A;
    table[kUpdateAccPartitions_GH425A] = QSDM_FwUpdModule::UpdateAccPartitions_GH425A;
    table[kUpdateFpga_GH420] = QSDM_FwUpdModule::UpdateFpga_GH420;
    table[kUpdateFpga_GH425B] = QSDM_FwUpdModule::UpdateFpga_GH425B;
    table[kUpdateRfcFpga_GH425A] = QSDM_FwUpdModule::UpdateRfcFpga_GH425A;
    // RF controller through the bootloader terminal.
    table[kUpdateRfcViaBootloaderTerminal] = QSDM_FwUpdModule::UpdateRfcViaBootloaderTerminal;
    // Handheld readers.
    table[kUpdateRfc_TBJ71] = QSDM_FwUpdModule::UpdateRfc_TBJ71;
    table[kUpdateRfc_TBJ63] = QSDM_FwUpdModule::UpdateRfc_TBJ63;
    table[kUpdateBl_TBJ71] = QSDM_FwUpdModule::UpdateBl_TBJ71;
    table[kUpdateWlanModule_TBJ71] = QSDM_FwUpdModule::UpdateWlanModule_TBJ71;
    return table;
}
