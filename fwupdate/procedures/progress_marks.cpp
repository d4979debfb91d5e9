/*
 * Writes each wait mark to the Update page as report text, opening a tabbed line before the first
 * mark and after every full line.
 */
#include "fwupdate/procedures/progress_marks.h"

#include "fwupdate/fwupd_module.h"

void ProgressMarks::Mark() {
    if (count_ == 0) {
        engine_.ReportProgress("\n\t", false, FWUPD_REPORT_TEXT);
    }
    engine_.ReportProgress("+", false, FWUPD_REPORT_TEXT);
    ++count_;
    // The check follows the increment, so the line break comes right after marks 42, 84 and so on.
    if (count_ % kMarksPerLine == 0) {
        engine_.ReportProgress("\n\t", false, FWUPD_REPORT_TEXT);
    }
}
