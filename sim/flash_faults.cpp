/*
 * Returns a copy of the first fault, in the order added, whose target, function, pass and package
 * all match. A negative target or function, or a zero pass or package, matches anything. Each hit
 * spends one of its count, and a count of -1 never runs out.
 */
#include "sim/flash_faults.h"

namespace sim {

std::optional<FlashFault> FlashFaultPlan::Take(std::uint8_t target, std::uint8_t function, int pass,
                                               int package) {
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        const bool hits = (it->target < 0 || it->target == target) &&
                          (it->function < 0 || it->function == function) &&
                          (it->pass == 0 || it->pass == pass) &&
                          (it->package == 0 || it->package == package);
        if (!hits) {
            continue;
        }
        const FlashFault taken = *it;
        if (it->count > 0 && --it->count == 0) {
            faults_.erase(it);
        }
        return taken;
    }
    return std::nullopt;
}

}  // namespace sim
