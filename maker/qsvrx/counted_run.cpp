/*
 * Tallies events per kind over a run; ending it folds every count past each kind's first into one
 * line and resets the tallies.
 */
#include "maker/qsvrx/counted_run.h"

#include <algorithm>
#include <string>

#include "maker/common/text.h"

namespace maker::qsvrx {

CountedRun::CountedRun(std::span<const char* const> kindNames)
    : names_(kindNames), counts_(kindNames.size(), 0) {}

bool CountedRun::Add(std::size_t kind) {
    // Post-increment makes only a kind's first event return true; at() throws past the named
    // kinds.
    return counts_.at(kind)++ == 0;
}

std::string CountedRun::End(std::string_view what) {
    std::size_t unlogged = 0;
    std::string kinds;
    for (std::size_t i = 0; i < counts_.size(); ++i) {
        // Counts {1, 3} give "2 more … (second: 2)"; a kind seen once adds nothing.
        if (counts_[i] > 1) {
            unlogged += counts_[i] - 1;
            kinds += Format("%s%s: %zu", kinds.empty() ? "" : ", ", names_[i], counts_[i] - 1);
        }
    }
    std::fill(counts_.begin(), counts_.end(), 0);
    if (unlogged == 0) {
        return {};
    }
    return Format("%zu more %.*s (%s)", unlogged, static_cast<int>(what.size()), what.data(),
                  kinds.c_str());
}

}  // namespace maker::qsvrx
