// The codes of the flash-loader frames (control byte 0x0F) as the simulated reader reads them:
// request bytes after the control byte are target, function, flags, package number (high
// byte first) and the package; the answer is the status, and for an activation the package
// length and the time-out (two bytes each, high byte first). Also the simulator's own loader
// error codes, which it answers after status 0x18.
// Thread-safety: constants.
#pragma once

#include <cstdint>

namespace sim {

constexpr std::uint8_t kFlashControlByte = 0x0F;

enum FlashTarget : std::uint8_t {
    kTargetFpga = 0x01,
    kTargetAcc = 0x02,
    kTargetRfc = 0x03,
    kTargetBootloader = 0x04,
    kTargetKeyboard = 0x05,
    kTargetWlan = 0x06,
    kTargetHbn = 0x0D,
    kTargetLedc = 0x0E,
    kTargetHwn = 0x0F,
};

enum FlashFunction : std::uint8_t {
    kFunctionActivate = 0x01,
    kFunctionDelete = 0x02,
    kFunctionUpload = 0x03,
    kFunctionReset = 0x04,
    kFunctionUpdateFlash = 0x05,
    kFunctionStartInternalUpdate = 0x06,
};

constexpr std::uint8_t kFlagMorePackages = 0x80;

// The loader reports an error of its own; its code follows the status.
constexpr std::uint8_t kStatusLoaderError = 0x18;

// The simulated loader's error codes (after status 0x18).
enum LoaderError : std::uint8_t {
    kLoaderNotStarted = 1,     // an RF-controller frame before command 0x55
    kLoaderUnknownTarget = 2,  // a target this reader's loader does not serve
    kLoaderUnknownFunction = 3,
    kLoaderNotActivated = 4,     // delete, upload or reset without an activation of the target
    kLoaderBadFlags = 5,         // flags other than 0x00 and 0x80
    kLoaderPackageOrder = 6,     // a package number out of turn, or a package after the last
    kLoaderPackageSize = 7,      // an empty package, or one longer than the package length
    kLoaderImageIncomplete = 8,  // a reset before the last package
    // A package number where the loader counts none, or none (00 00) where it counts them.
    kLoaderPackageNumbering = 9,
};

}  // namespace sim
