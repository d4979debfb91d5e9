// The class library's code for the operating-system version: 0 unknown; the 9x line 1 (minor
// version below 10), 2 (below 90) or 3; the NT line 4 (major version below 5) or 5; CE 6. Any
// other platform, this one included, is 0.
//
// Thread-safety: a pure function.
#pragma once

#include "platform/system_info.h"

int QsdmOsVersionCode(const platform::OsVersion& version);
