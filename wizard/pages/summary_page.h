// QSDM_FwUpdDlgSummary: the fourth wizard page. Each time it becomes current it tells what the
// wizard has collected (the detected reader, its device ID and port, the chosen folder and
// file), gives the chosen file to the engine (its firmware path), reads the file's header once
// more and lists the updates that will be made (update_plan.h). It leaves the number of
// planned updates in the engine and their labels in the frame's controller label slots, which
// the Update page shows.
//
// Next stays enabled only when the file's header was read and every planned update is
// possible; a file that cannot be opened any more or that plans no update leaves it disabled.
//
// Thread-safety: UI thread only. The folder scan of the Select File page is stopped before the
// page uses the engine's parser.
#pragma once

#include <string>

#include "platform/ui/controls/rich_edit_ctrl.h"
#include "wizard/frame/base_dialog.h"

class QSDM_FwUpdDlgSummary : public QSDM_FwUpdBaseDialog {
public:
    QSDM_FwUpdDlgSummary(QSDM_FwUpdMainDialog* owner, CWnd* parent);

    void OnActivatePage() override;

    CRichEditCtrl summaryView;
    std::string summaryText;
    std::string hintText = "Please press the 'Next' button.";
    std::string headerText = "The Assistant has collected the following informations:";

protected:
    void DoDataExchange(CDataExchange* exchange) override;

private:
    // Reads the chosen file's header and appends its plan; false when Next must stay off.
    bool PlanChosenFile();
    // Places the view's tab stops so that the detection lines show their values in one column.
    void AlignDetectionValues();
};
