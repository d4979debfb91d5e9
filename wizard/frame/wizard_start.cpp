/*
 * Creates the wizard frame, gives the engine ownership of it as mainDialog, runs it modally and
 * deletes it afterwards.
 */
#include "wizard/frame/wizard_start.h"

#include <memory>

#include "fwupdate/fwupd_module.h"
#include "wizard/frame/main_dialog.h"
#include "wizard/resources/frame_template.h"

int RunWizardFrame(QSDM_FwUpdModule& engine, QSDM_VRXReaderModule* reader, bool repeatOption,
                   const std::string& workingDirectory) {
    auto frame =
        std::make_unique<QSDM_FwUpdMainDialog>(IDD_FWUPD_MAIN, &engine, reader, repeatOption);
    frame->SetWorkingDirectory(workingDirectory);
    // Taken before the move, since frame is empty afterwards; the engine's pointer owns the dialog
    // until it is reset.
    QSDM_FwUpdMainDialog& wizard = *frame;
    engine.mainDialog = std::move(frame);
    const int result = static_cast<int>(wizard.DoModal());
    engine.mainDialog.reset();
    return result;
}
