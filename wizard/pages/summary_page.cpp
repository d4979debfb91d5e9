#include "wizard/pages/summary_page.h"

#include "wizard/resources/summary_template.h"

QSDM_FwUpdDlgSummary::QSDM_FwUpdDlgSummary(QSDM_FwUpdMainDialog* owner, CWnd* parent)
    : QSDM_FwUpdBaseDialog(IDD_FWUPD_SUMMARY, owner, parent) {}
