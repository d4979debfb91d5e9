#include "platform/system_info.h"

#include <sys/utsname.h>

#include <cstdio>

namespace platform {

OsVersion GetOsVersion() {
    OsVersion version;
    version.platformId = kPosixPlatformId;
    utsname name{};
    if (uname(&name) == 0) {
        // A release such as "6.1.0-28-amd64"; what does not parse stays 0.
        std::sscanf(name.release, "%d.%d", &version.major, &version.minor);
    }
    return version;
}

}  // namespace platform
