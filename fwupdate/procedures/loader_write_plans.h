// What the access-controller, FPGA and combined RF-controller/FPGA procedures share: the
// single-pass upload of their loaders (packages up to 32000 bytes, 1024 on a serial port, no
// repeat, a refused package named by its status alone), and the reboot wait that the first
// start of access-controller firmware 3.0.0 makes three times as long.
//
// Thread-safety: pure functions.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "fwupdate/procedures/flash_session.h"
#include "xml/fw_update_records.h"

inline constexpr int kLoaderRebootSeconds = 60;
inline constexpr int kSlowStartRebootSeconds = 180;

// The upload without repeat; a null `deleteHeader` leaves the delete out.
inline WritePlan LoaderWritePlan(const char* activationHeader, const char* deleteHeader,
                                 const char* uploadHeader) {
    constexpr int kPackageLimit = 32000;
    constexpr int kSerialPackageCap = 1024;
    WritePlan plan = SinglePassWritePlan(uploadHeader);
    plan.activationHeader = activationHeader;
    plan.deleteHeader = deleteHeader;
    plan.activation.maxPacketLength = kPackageLimit;
    plan.activation.serialCap = kSerialPackageCap;
    plan.logUploadOk = false;
    plan.loaderCodes = false;
    return plan;
}

// The FPGA's: activation, delete of the target memory, upload. Its log counts the failed try
// of a package from 0.
inline WritePlan TargetMemoryWritePlan() {
    WritePlan plan = LoaderWritePlan("1. Step: Activate File Upload...",
                                     "2. Step: Delete target memory...", "3. Step: Upload data...");
    plan.firstTryNumber = 0;
    return plan;
}

// The reboot wait after an access-controller part of `version` (its "%u.%u.%u" text).
inline int AccRebootSeconds(const FwUpdControllerPart& part) {
    constexpr std::uint32_t kSlowStartVersion = 0x030000;
    const std::string text(part.FirmwareVersion());
    unsigned major = 0, minor = 0, build = 0;
    const bool slow = std::sscanf(text.c_str(), "%u.%u.%u", &major, &minor, &build) == 3 &&
                      ((major << 16) | (minor << 8) | build) == kSlowStartVersion;
    return slow ? kSlowStartRebootSeconds : kLoaderRebootSeconds;
}
