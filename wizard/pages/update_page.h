// QSDM_FwUpdDlgProcessUpd: the last wizard page, which runs the update. When it becomes
// current it reads the whole chosen firmware file through the engine and shows a check box
// with its label for each planned update; "Start Update" writes the update log's header and
// starts the engine's update worker. The worker's reports arrive as WM_FWUPD_PROGRESS through
// the frame (text or null, report kind): they move the package counters and the progress bar,
// check the box of the controller being flashed and append their text to the log view; the
// page confirms each one through the engine's report event, so that the waiting worker goes
// on at once. The end of a run arrives as WM_FWUPD_UPDATE_DONE: the page gives the wizard's
// buttons back and keeps or deletes the run's log files. With the frame's repeat option the
// page also offers "Repeat", which starts the next run after each run without error.
//
// Thread-safety: UI thread only; the worker reaches the page through the frame's messages.
#pragma once

#include <array>
#include <string>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/progress_ctrl.h"
#include "wizard/frame/base_dialog.h"
#include "wizard/log_view/log_view.h"
#include "wizard/resources/update_template.h"

class QSDM_FwUpdDlgProcessUpd : public QSDM_FwUpdBaseDialog {
public:
    QSDM_FwUpdDlgProcessUpd(QSDM_FwUpdMainDialog* owner, CWnd* parent);

    BOOL OnInitDialog() override;
    // Clears the display, reads the chosen file and shows the planned updates.
    void OnActivatePage() override;
    const ui::MessageMap* GetMessageMap() const override;

    void OnStartUpdate();
    void OnRepeat();
    // A report of the update worker; answers 0.
    LRESULT OnProgress(WPARAM text, LPARAM kind);
    // The end of a run (the result is not read: the engine's failed flag tells); answers 0.
    LRESULT OnUpdateFinished(WPARAM result, LPARAM);
    // The next run of a Repeat; answers 0.
    LRESULT OnRepeatUpdate(WPARAM, LPARAM);

    CEdit packageCurrentField;
    CEdit packageTotalField;
    CEdit repeatCountField;
    CProgressCtrl progressBar;
    QSDM_FwUpdRichEditCtrl logView;
    // Check box k of the k-th planned update.
    std::array<CButton, kControllerRows> controllerChecks;
    std::string logText;
    UINT packageTotal = 0;
    UINT packageCurrent = 0;
    std::array<std::string, kControllerRows> controllerLabels;
    UINT repeatCount = 0;
    int repeatChecked = 0;

protected:
    void DoDataExchange(CDataExchange* exchange) override;

private:
    // Reads the chosen file; false (after telling the user) when it cannot be read or plans
    // no update that the page can show.
    bool ReadChosenFile();
    void ShowPlannedUpdates(int count);
    void ShowHandheldHint(int count);
    // Starts a run on the engine's worker after the previous run's worker has gone; false
    // when no worker could be started.
    bool StartWorker();
    // Waits for the worker of the run that has just ended and lets its thread go.
    void ReleaseEndedWorker();

    // The end of a run: the library logs renamed to the run's names and the update log kept,
    // or all three deleted.
    void KeepRunLogs();
    void DeleteRunLogs();

    CWnd* Control(int id) const { return GetDlgItem(id); }
    void SetFieldNumber(CEdit& field, UINT& member, int value);
};
