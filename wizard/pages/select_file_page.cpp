#include "wizard/pages/select_file_page.h"

#include "wizard/resources/select_file_template.h"

QSDM_FwUpdDlgSelFile::QSDM_FwUpdDlgSelFile(QSDM_FwUpdMainDialog* owner, CWnd* parent)
    : QSDM_FwUpdBaseDialog(IDD_FWUPD_SELECT_FILE, owner, parent) {}
