// The wizard frame as the update worker's screen: reports for the Update page, the end of a
// run, message boxes, Yes/No questions, prompts and tones.
#include "fwupdate/fwupd_constants.h"
#include "fwupdate/fwupd_module.h"
#include "platform/sound.h"
#include "platform/ui/message_box.h"
#include "wizard/frame/main_dialog.h"
#include "wizard/frame/modeless_prompt.h"
#include "wizard/frame/report_hand_over.h"
#include "wizard/frame/wizard_messages.h"
#include "wizard/pages/update_page.h"

void QSDM_FwUpdMainDialog::SendProgressToPage(const char* text, int kind) {
    // The end of a run reaches the page as WM_FWUPD_UPDATE_DONE instead.
    if (kind == FWUPD_REPORT_DONE || kind == FWUPD_REPORT_FAILED) {
        return;
    }
    SendReportAndAwaitConfirmation(updatePage ? updatePage->GetSafeHwnd() : nullptr,
                                   WM_FWUPD_PROGRESS, reinterpret_cast<WPARAM>(text),
                                   static_cast<LPARAM>(kind), engine->reportEvent,
                                   kReportHandOverMilliseconds);
}

void QSDM_FwUpdMainDialog::PostUpdateFinished(int result) {
    if (updatePage && updatePage->GetSafeHwnd() != nullptr) {
        updatePage->PostMessage(WM_FWUPD_UPDATE_DONE, static_cast<WPARAM>(result), 0);
    }
}

void QSDM_FwUpdMainDialog::ShowMessage(const std::string& text, const std::string& caption) {
    ::MessageBox(nullptr, text, caption.empty() ? nullptr : caption.c_str(), MB_OK);
}

bool QSDM_FwUpdMainDialog::AskYesNo(const std::string& text, const std::string& caption) {
    // MessageBox shows the box on the UI thread and blocks the worker until it is answered.
    return ::MessageBox(nullptr, text, caption.empty() ? nullptr : caption.c_str(), MB_YESNO) ==
           IDYES;
}

std::unique_ptr<FwUpdPrompt> QSDM_FwUpdMainDialog::ShowPrompt(int templateId) {
    return ModelessPrompt::Show(templateId, nullptr);
}

void QSDM_FwUpdMainDialog::Beep(unsigned frequencyHz, unsigned durationMilliseconds) {
    platform::Beep(frequencyHz, durationMilliseconds);
}
