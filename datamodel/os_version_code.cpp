/*
 * Maps an operating-system version record to the class library's code, first by platform ID, then
 * by version number.
 */
#include "datamodel/os_version_code.h"

namespace {

// The platform IDs of the operating-system version record.
constexpr int kPlatform9x = 1;
constexpr int kPlatformNt = 2;
constexpr int kPlatformCe = 3;

}  // namespace

int QsdmOsVersionCode(const platform::OsVersion& version) {
    switch (version.platformId) {
        case kPlatform9x:
            // For example, minor 10 gives 2 and minor 90 gives 3.
            return version.minor < 10 ? 1 : version.minor < 90 ? 2 : 3;
        case kPlatformNt:
            return version.major < 5 ? 4 : 5;
        case kPlatformCe:
            return 6;
        default:
            return 0;
    }
}
