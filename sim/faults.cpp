/*
 * Hands out the first fault, in the order the faults were added, whose control byte matches and
 * whose skips are used up.
 */
#include "sim/faults.h"

namespace sim {

const Fault* FaultPlan::Take(std::uint8_t controlByte) {
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (it->controlByte >= 0 && it->controlByte != controlByte) {
            continue;
        }
        if (it->skip > 0) {
            --it->skip;
            continue;
        }
        // The copy in taken_ outlives the erase below, so the returned pointer holds until the
        // next Take; a count of -1 is never erased.
        taken_ = *it;
        if (it->count > 0 && --it->count == 0) {
            faults_.erase(it);
        }
        return &taken_;
    }
    return nullptr;
}

}  // namespace sim
