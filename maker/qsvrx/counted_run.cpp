#include "maker/qsvrx/rejected_frames.h"

#include "maker/common/text.h"

namespace maker::qsvrx {

const char* FaultText(FrameFault fault) {
    switch (fault) {
        case FrameFault::kCheckBytes:
            return "check bytes wrong";
        case FrameFault::kNoStatus:
            return "no status byte";
        case FrameFault::kNotNotification:
            return "not a notification";
    }
    return "";
}

bool RejectedRun::Add(FrameFault fault) {
    return counts_[static_cast<std::size_t>(fault)]++ == 0;
}

std::string RejectedRun::End(const std::string& sender) {
    std::size_t unlogged = 0;
    std::string faults;
    for (std::size_t i = 0; i < counts_.size(); ++i) {
        if (counts_[i] > 1) {
            unlogged += counts_[i] - 1;
            faults += Format("%s%s: %zu", faults.empty() ? "" : ", ",
                             FaultText(static_cast<FrameFault>(i)), counts_[i] - 1);
        }
    }
    counts_ = {};
    if (unlogged == 0) {
        return {};
    }
    return Format("%zu more frames from %s dropped (%s)", unlogged, sender.c_str(), faults.c_str());
}

}  // namespace maker::qsvrx
