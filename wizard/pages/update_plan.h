// The update plan of the Summary page: one entry per entry of a firmware file's update list,
// with the line that tells the user what will be updated from which version to which, the
// controller label that the Update page shows beside its check boxes, and whether the update
// is possible with what the detected reader told about itself (its reader-information pages).
//
// Thread-safety: pure functions of their arguments.
#pragma once

#include <map>
#include <string>

#include "reader/reader_info.h"
#include "xml/fw_update_base.h"

struct UpdatePlan {
    // The lines below "The following Updates will be performed:".
    std::string text;
    // The number of planned updates; update n has its label, if any, in labels[n].
    int count = 0;
    std::map<int, std::string> labels;
    // False when a line says an update is not possible or the parts cannot be placed.
    bool possible = true;
};

// Plans the updates of the parsed file `file` for the reader described by `reader`.
UpdatePlan PlanUpdates(const QSDM_FwUpdBase& file, const ReaderInfo& reader);
