// The operating-system version record: platform ID and major and minor version, as the class
// library's version code is computed from it. The original platform numbered its lines 1 (the
// 9x line), 2 (the NT line) and 3 (CE); a POSIX system reports the next number, with the
// kernel's version.
//
// Thread-safe: yes.
#pragma once

namespace platform {

inline constexpr int kPosixPlatformId = 4;

struct OsVersion {
    int platformId = 0;
    int major = 0;
    int minor = 0;
};

OsVersion GetOsVersion();

}  // namespace platform
