// Faults the simulated reader can be told to inject into its answers.
// Thread-safety: none; the simulator's lock guards a fault plan.
#pragma once

#include <cstdint>
#include <vector>

namespace sim {

enum class FaultKind {
    kNoAnswer,         // the request goes unanswered
    kCorruptChecksum,  // the answer's last check byte is wrong
    kShortFrame,       // the answer stops two bytes before its announced end
    kStatus,           // the answer is the given status, without data
};

struct Fault {
    int controlByte = -1;  // the command it hits; -1 every command
    FaultKind kind = FaultKind::kNoAnswer;
    std::uint8_t status = 0;  // for kStatus
    int count = 1;            // how many answers it hits; -1 without end
    int skip = 0;             // matching answers left alone before it hits
};

class FaultPlan {
public:
    void Add(const Fault& fault) { faults_.push_back(fault); }
    void Clear() { faults_.clear(); }
    // The fault that hits this answer to `controlByte`, if any (consumes one hit).
    const Fault* Take(std::uint8_t controlByte);

private:
    std::vector<Fault> faults_;
    Fault taken_;
};

}  // namespace sim
