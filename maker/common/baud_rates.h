// The baud rates that a terminal line can be set to, as termios speeds.
// Thread-safety: pure functions.
#pragma once

#include <termios.h>

namespace maker {

// The termios speed of `baud`, or B0 when a line cannot run at it.
speed_t TermiosSpeed(long baud);

}  // namespace maker
