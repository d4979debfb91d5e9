// QSDM_FwUpdDlgLogOptions: the small modal dialog in which the user switches the protocol log
// of the reader protocol library and the event log of the serial library on or off, chooses
// the serial log's level and, with the wizard's repeat option, whether the log files stay
// after a run without error. The caller seeds the members before the dialog runs and reads
// them after OK; Cancel leaves them as they were seeded. Applying the choices to the
// libraries is the frame's part (QSDM_FwUpdMainDialog::OnLogOptions).
//
// Thread-safety: UI thread only.
#pragma once

#include "platform/ui/dialog.h"

class QSDM_FwUpdDlgLogOptions : public CDialog {
public:
    explicit QSDM_FwUpdDlgLogOptions(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    const ui::MessageMap* GetMessageMap() const override;

    // "Logging of serial port events" clicked: the level radios follow the box.
    void OnPortLogging();

    int protocolLog = 0;   // 1: the reader protocol library's log is wanted
    int portLog = 0;       // 1: the serial library's log is wanted
    int keepLogs = 0;      // 1: keep the log files after a run without error
    int portLogLevel = 0;  // 0 low, 1 high, 2 very high amount of log data
    int showKeepLogs = 0;  // 1: show "Do not delete Log Files"

protected:
    void DoDataExchange(CDataExchange* exchange) override;

private:
    // The level radios are usable only with the serial log; the keep box only with the
    // repeat option.
    void ArrangeControls();
};
