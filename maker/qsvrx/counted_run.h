// The run of frames that one notification connection sent and the listener dropped, as the
// protocol log shows it: the first frame of each fault is logged as it comes, the others are
// only counted and go to the log as one line once the run ends (the connection delivers a good
// frame, or it is closed). A flood of bad frames so adds a few lines to the log, not one or two
// per frame.
// Thread-safety: one per connection, used by the listener's thread only.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace maker::qsvrx {

enum class FrameFault { kCheckBytes, kNoStatus, kNotNotification };

// The fault as the log names it, such as "check bytes wrong".
const char* FaultText(FrameFault fault);

class RejectedRun {
public:
    // Counts a dropped frame; true when it is the first of its fault in the run, which the
    // caller logs in full.
    bool Add(FrameFault fault);
    // Ends the run: the line for the frames that were counted and not logged (with `sender`,
    // the connection's name), or an empty text when there were none.
    std::string End(const std::string& sender);

private:
    std::array<std::size_t, 3> counts_{};
};

}  // namespace maker::qsvrx
