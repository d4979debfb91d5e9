#include "wizard/pages/detect_page.h"

#include "wizard/resources/detect_template.h"

QSDM_FwUpdDlgDetect::QSDM_FwUpdDlgDetect(QSDM_FwUpdMainDialog* owner, CWnd* parent)
    : QSDM_FwUpdBaseDialog(IDD_FWUPD_DETECT, owner, parent) {}
