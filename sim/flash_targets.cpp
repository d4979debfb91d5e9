#include "sim/flash_targets.h"

#include <algorithm>
#include <initializer_list>

#include "sim/flash_codes.h"

namespace sim {
namespace {

bool OneOf(std::uint32_t type, std::initializer_list<std::uint32_t> types) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

// The GH425-A family: one image for RF controller and FPGA, written by the loader.
bool IsCombinedImageType(std::uint32_t type) {
    return OneOf(type, {44, 94});
}

bool HasAccessController(std::uint32_t type) {
    return OneOf(type, {42, 92, 93, 44, 94});
}

bool HasFpga(std::uint32_t type) {
    return OneOf(type, {42, 55, 93, 43, 91, 101, 351, 607, 863, 44, 94});
}

}  // namespace

TargetBehaviour TargetBehaviourOf(std::uint32_t readerType, std::uint8_t target) {
    switch (target) {
        case kTargetRfc:
        case kTargetBootloader:
            return {true, false, true};
        case kTargetKeyboard:
            // Reached without a start of the loader; it restarts alone.
            return {true, false, false};
        case kTargetAcc:
            return {HasAccessController(readerType), true, true};
        case kTargetFpga:
            if (!HasFpga(readerType)) {
                return {false, false, false};
            }
            return IsCombinedImageType(readerType) ? TargetBehaviour{true, true, true}
                                                   : TargetBehaviour{true, false, false};
        default:
            // Served where another table says so; their reset reboots the reader.
            return {false, false, true};
    }
}

bool KeepsTcpThroughCpuReset(std::uint32_t readerType) {
    return HasFpga(readerType) && !IsCombinedImageType(readerType);
}

}  // namespace sim
