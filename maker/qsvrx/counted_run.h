// A run of like events that the protocol log shows in a few lines rather than one or more per
// event: the first event of each kind is logged in full as it comes, the others are only
// counted, and once the run ends one line gives their count. The notification listener keeps
// such runs for the frames a connection sends that it drops, for the connections it closes
// during a connect flood, and for the accepts that fail while the process has no descriptor
// to spare.
// Thread-safety: one thread at a time per run.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace maker::qsvrx {

class CountedRun {
public:
    // `kindNames`: the name of each kind of event (by its index) as the run's line gives it;
    // they must outlive the run.
    explicit CountedRun(std::span<const char* const> kindNames);

    // Counts an event of kind `kind`; true when it is the first of its kind in the run, which
    // the caller logs in full.
    bool Add(std::size_t kind);
    // Ends the run: "<n> more <what> (<kind>: <count>, ...)" for the events that were counted
    // and not logged, or an empty text when there were none.
    std::string End(std::string_view what);

private:
    std::span<const char* const> names_;
    std::vector<std::size_t> counts_;
};

}  // namespace maker::qsvrx
