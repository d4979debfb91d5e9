// QSDM_FwUpdMainDialog: the wizard. One modal dialog that the engine's wizard start mode
// creates and runs; it holds the five pages on its page area, moves between them with Next and
// Back (WizardStep), offers "Show Logfile", stops a running update and tidies the library logs
// when it closes, and carries what the pages hand on to each other. It is also the only way by
// which the engine's update worker reaches the screen: progress is sent to the Update page
// with a confirmed hand-over, the end of a run is posted to it, and message boxes and prompts
// are shown for the worker (FwUpdUserInterface).
//
// The frame never lets the wizard end, nor itself and its pages be freed, while an update
// worker still runs: closing then raises the engine's cancel flag and waits, with the screen
// alive, until the worker has ended.
//
// Thread-safety: UI thread, except the FwUpdUserInterface operations, which the update worker
// calls and which hand their work to the UI thread.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "fwupdate/fwupd_user_interface.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "wizard/frame/base_dialog.h"
#include "wizard/frame/wizard_step.h"
#include "xml/master_database.h"

class QSDM_FwUpdModule;
class QSDM_VRXReaderModule;
class QSDM_XmlParser_Base;
class QSDM_FwUpdDlgWelcome;
class QSDM_FwUpdDlgDetect;
class QSDM_FwUpdDlgSelFile;
class QSDM_FwUpdDlgSummary;
class QSDM_FwUpdDlgProcessUpd;

class QSDM_FwUpdMainDialog : public CDialog, public FwUpdUserInterface {
public:
    // Slots 0 to 5; the Summary page writes slots 1 and up, the Update page shows 1 to 4.
    static constexpr int kControllerLabelSlots = 6;

    QSDM_FwUpdMainDialog(UINT templateId, QSDM_FwUpdModule* engine, QSDM_VRXReaderModule* reader,
                         bool repeatOption);
    ~QSDM_FwUpdMainDialog() override;

    // The directory of the logs and of the settings file "VORNFlashWizard.ini"; set before
    // the wizard runs.
    void SetWorkingDirectory(const std::string& directory);

    BOOL OnInitDialog() override;
    // The end of Cancel and Finish: ends the wizard, once no update worker runs.
    void OnCancel() override;
    const ui::MessageMap* GetMessageMap() const override;

    void OnNext();
    void OnBack();
    void OnCancelButton();
    // The title bar's close button and the window manager's close key: Cancel (or Finish)
    // wherever that may be pressed; refused, with the reason, while an update runs.
    void OnClose();
    // Escape, on one of the frame's buttons or inside a page: Cancel (or Finish) wherever that
    // may be pressed; nothing while an update runs, as Cancel itself is off then.
    void OnCancelKey();
    // The run has ended: a refusal of closing that is still on the screen no longer holds and
    // goes as if the user had answered it.
    void EndCloseRefusal();
    void OnShowLogfile();
    // Runs the Log Options dialog and applies its choices to the two library logs at once.
    void OnLogOptions();
    void OnDestroy();
    void OnTimer(UINT_PTR timerId);

    // Destroys the window of each page that has one, Welcome first.
    void DestroyPages();
    // Puts the focus where Enter and the keys should act on the current page: its default
    // button, else the wizard's own (Next), else the page's first tab stop, else into the page.
    void FocusDefaultButton();
    // The engine's firmware-file parser of the format that the file at `path` has, or null.
    QSDM_XmlParser_Base* GetFirmwareFileParser(const std::string& path);

    void EnableNextButton(BOOL enable);
    // The frame's own buttons (Next, Back, Cancel/Finish, Show Logfile, Log Options), which
    // the Update page also sets while a run goes on and when it ends.
    void SetButtonText(int id, const char* text);
    void ShowButton(int id, bool show);
    void EnableButton(int id, bool enable);
    // Writes the label of the n-th planned update into slot n; a slot beyond the six is left
    // out (false).
    bool SetControllerLabel(int slot, std::string label);

    // Tells the user that the settings file could not be written, the first time only: the
    // wizard goes on with what it holds, and saying so at every change would only nag.
    void ReportSettingsNotSaved();

    // FwUpdUserInterface, called by the update worker.
    void SendProgressToPage(const char* text, int kind) override;
    void PostUpdateFinished(int result) override;
    void ShowMessage(const std::string& text, const std::string& caption) override;
    bool AskYesNo(const std::string& text, const std::string& caption) override;
    std::unique_ptr<FwUpdPrompt> ShowPrompt(int templateId) override;
    void Beep(unsigned frequencyHz, unsigned durationMilliseconds) override;

    QSDM_FwUpdModule* engine;      // not owned
    QSDM_VRXReaderModule* reader;  // not owned
    std::string readerName;        // of the listed reader
    std::string readerFamily;
    std::string portText;  // such as "COM3", "USB" or "TCP/IP"
    int chosenRow = -1;    // in the Select File list, -1 for none
    std::string chosenFolder;
    std::string chosenFile;
    WizardStep step = WizardStep::None;
    bool repeatOption;
    std::array<std::string, kControllerLabelSlots> controllerLabels;
    std::string expectedVendor;  // handed to the firmware-file readers; always empty
    std::string expectedRoot;
    std::string workingDirectory;
    std::string settingsFilePath;
    std::unique_ptr<QSDM_FwUpdDlgWelcome> welcomePage;
    std::unique_ptr<QSDM_FwUpdDlgDetect> detectPage;
    std::unique_ptr<QSDM_FwUpdDlgSelFile> selectFilePage;
    std::unique_ptr<QSDM_FwUpdDlgSummary> summaryPage;
    std::unique_ptr<QSDM_FwUpdDlgProcessUpd> updatePage;
    QSDM_FwUpdBaseDialog* currentPage = nullptr;
    QSRD_XmlParser_ReaderMasterDatabase masterDatabase;

private:
    // Makes the page's window on the page area (which grows to hold it); false when it cannot.
    bool CreatePage(QSDM_FwUpdBaseDialog& page, UINT templateId, CWnd& pageArea);
    // Places the page over the whole page area.
    static void FitPageToArea(QSDM_FwUpdBaseDialog& page, CWnd& pageArea);
    QSDM_FwUpdBaseDialog* PageOf(WizardStep step) const;
    // Shows the page of `next` in place of the current one and tells it so.
    void ChangePage(WizardStep next);
    // The buttons as a page change leaves them.
    void ArrangeButtonsForCurrentPage();
    // Whether the engine's update worker still runs.
    bool UpdateWorkerRuns() const;
    // Whether Cancel (or Finish) may be pressed now: shown, enabled, and no update running.
    bool CancelMayBePressed() const;
    // Ends the modal loop now, or once the update worker has ended.
    void EndWhenWorkerHasEnded();
    void DeleteProtocolLog();

    bool settingsNotSavedReported_ = false;
    // The box that refuses closing while an update runs.
    EndableMessageBox closeRefusal_;
};
