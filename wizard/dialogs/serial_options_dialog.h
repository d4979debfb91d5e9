// QSDM_FwUpdDlgSerialOptions: the small modal dialog in which the user switches the DTR and RTS
// lines of the serial port on or off, for serial-to-TTL converters that draw their power from
// them. The caller sets both boxes before the dialog runs and reads them after OK; Cancel
// leaves them as they were set.
//
// Thread-safety: UI thread only.
#pragma once

#include "platform/ui/dialog.h"

class QSDM_FwUpdDlgSerialOptions : public CDialog {
public:
    explicit QSDM_FwUpdDlgSerialOptions(CWnd* parent = nullptr);

    int dtrChecked = 0;  // 1 checked, 0 unchecked
    int rtsChecked = 0;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
};
