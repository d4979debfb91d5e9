// Faults the simulated flash loader can be told to inject, aimed at a function, a pass (the
// n-th activation since the loader started) and, for uploads, a package number.
// Thread-safety: none; the simulator's lock guards a fault plan.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace sim {

enum class FlashFaultKind {
    kNoAnswer,     // the frame is lost: no answer, and the loader's state does not change
    kStatus,       // the frame is refused with status `value`
    kLoaderError,  // the frame is refused with status 0x18 and loader error code `value`
    kShortReply,   // the frame is served, but its answer is cut to `value` bytes in all
    kLateReturn,   // the reset is served, and the reader is gone for `value` ms after it
    kLateAnswer,   // the frame is served, and its answer goes out `value` ms late
};

struct FlashFault {
    int function = -1;  // the function it hits; -1 every function
    FlashFaultKind kind = FlashFaultKind::kNoAnswer;
    int value = 0;
    int pass = 0;  // the pass it hits (1 the first activation); 0 every pass
    // The upload package it hits: the number the frame carries, or in a pass of unnumbered
    // packages the package's place (1 the first); 0 every package.
    int package = 0;
    int count = 1;    // how many frames it hits; -1 without end
    int device = -1;  // the bus address of the device whose loader it hits; -1 the reader's
    int target = -1;  // the target it hits; -1 every target
};

class FlashFaultPlan {
public:
    void Add(const FlashFault& fault) { faults_.push_back(fault); }
    void Clear() { faults_.clear(); }
    // The fault that hits this frame, if any (consumes one hit). `package` is 0 for functions
    // other than the upload.
    std::optional<FlashFault> Take(std::uint8_t target, std::uint8_t function, int pass,
                                   int package);

private:
    std::vector<FlashFault> faults_;
};

}  // namespace sim
